// The GPU copies of a workload's draw data.
#include "lumo/render/workload.h"

namespace Lumo {

namespace workload_uploads_detail {

template <typename T>
BufferUpload listUpload(const std::vector<T>& list, uint64_t previous, uint64_t stride, uint32_t flags,
                        BufferPair& pair) {
    BufferUpload upload;
    upload.data = list.data();
    upload.end = list.size() * sizeof(T) / stride;
    upload.begin = previous < upload.end ? previous : upload.end;
    upload.stride = stride;
    upload.bufferFlags = flags;
    upload.bufferPair = &pair;
    return upload;
}

// Makes a buffer of at least `bytes` (half again, in 256-byte steps).
void ensureBuffer(prism::RenderDevice* device, BufferPair& pair, uint64_t bytes, uint32_t flags) {
    if (pair.gpuBuffer != nullptr && pair.capacity >= bytes) return;
    pair.capacity = BufferUploader::capacityFor(bytes);
    pair.gpuBuffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(pair.capacity, flags));
}

}  // namespace workload_uploads_detail

void Workload::submitUploads(RenderWorker* worker, BufferUploader* uploader) {
    using workload_uploads_detail::listUpload;
    constexpr uint32_t storage = prism::RenderBufferFlag::STORAGE;
    const DrawData& d = drawData;
    auto& u = uploadedCounts;
    auto& b = drawBuffers;
    const std::vector<BufferUpload> list = {
        listUpload(d.positions, u[DrawBufferPositions], 4, storage, b[DrawBufferPositions]),
        listUpload(d.velocities, u[DrawBufferVelocities], 4, storage, b[DrawBufferVelocities]),
        listUpload(d.texcoords, u[DrawBufferTexcoords], 4, storage, b[DrawBufferTexcoords]),
        listUpload(d.texcoordVelocities, u[DrawBufferTexcoordVelocities], 4, storage, b[DrawBufferTexcoordVelocities]),
        listUpload(d.colors, u[DrawBufferColors], 4, storage, b[DrawBufferColors]),
        listUpload(d.viewProjIndices, u[DrawBufferViewProjIndices], 2, storage, b[DrawBufferViewProjIndices]),
        listUpload(d.worldIndices, u[DrawBufferWorldIndices], 2, storage, b[DrawBufferWorldIndices]),
        listUpload(d.fogIndices, u[DrawBufferFogIndices], 2, storage, b[DrawBufferFogIndices]),
        listUpload(d.lightIndices, u[DrawBufferLightIndices], 2, storage, b[DrawBufferLightIndices]),
        listUpload(d.lightCounts, u[DrawBufferLightCounts], 1, storage, b[DrawBufferLightCounts]),
        listUpload(d.lookAtIndices, u[DrawBufferLookAtIndices], 2, storage, b[DrawBufferLookAtIndices]),
        listUpload(d.faceIndices, u[DrawBufferFaceIndices], 4, storage | prism::RenderBufferFlag::INDEX,
                   b[DrawBufferFaceIndices]),
        listUpload(d.rdpParams, u[DrawBufferRDPParams], sizeof(RDPParams), storage, b[DrawBufferRDPParams]),
        listUpload(d.renderParams, u[DrawBufferRenderParams], sizeof(RenderParams), storage, b[DrawBufferRenderParams]),
        listUpload(d.rspFogVector, u[DrawBufferFog], sizeof(RSPFog), storage, b[DrawBufferFog]),
        listUpload(d.rspViewportVector, u[DrawBufferViewport], sizeof(RSPViewport), storage, b[DrawBufferViewport]),
        listUpload(d.rectPositions, u[DrawBufferRectPositions], 4, storage, b[DrawBufferRectPositions]),
        listUpload(d.rectTexcoords, u[DrawBufferRectTexcoords], 4, storage, b[DrawBufferRectTexcoords]),
        listUpload(d.rectColors, u[DrawBufferRectColors], 4, storage, b[DrawBufferRectColors]),
        listUpload(d.viewProjTransforms, u[DrawBufferViewProjTransforms], sizeof(DrawMatrix), storage,
                   b[DrawBufferViewProjTransforms]),
        listUpload(d.worldTransforms, u[DrawBufferWorldTransforms], sizeof(DrawMatrix), storage,
                   b[DrawBufferWorldTransforms]),
    };
    uploader->submit(worker, list);
}

void Workload::commitListCounts() {
    const DrawData& d = drawData;
    auto& u = uploadedCounts;
    u[DrawBufferPositions] = d.positions.size();
    u[DrawBufferVelocities] = d.velocities.size();
    u[DrawBufferTexcoords] = d.texcoords.size();
    u[DrawBufferTexcoordVelocities] = d.texcoordVelocities.size();
    u[DrawBufferColors] = d.colors.size() / 4;
    u[DrawBufferViewProjIndices] = d.viewProjIndices.size();
    u[DrawBufferWorldIndices] = d.worldIndices.size();
    u[DrawBufferFogIndices] = d.fogIndices.size();
    u[DrawBufferLightIndices] = d.lightIndices.size();
    u[DrawBufferLightCounts] = d.lightCounts.size();
    u[DrawBufferLookAtIndices] = d.lookAtIndices.size();
    u[DrawBufferFaceIndices] = d.faceIndices.size();
    u[DrawBufferRDPParams] = d.rdpParams.size();
    u[DrawBufferRenderParams] = d.renderParams.size();
    u[DrawBufferFog] = d.rspFogVector.size();
    u[DrawBufferViewport] = d.rspViewportVector.size();
    u[DrawBufferRectPositions] = d.rectPositions.size();
    u[DrawBufferRectTexcoords] = d.rectTexcoords.size();
    u[DrawBufferRectColors] = d.rectColors.size();
    u[DrawBufferViewProjTransforms] = d.viewProjTransforms.size();
    u[DrawBufferWorldTransforms] = d.worldTransforms.size();
}

void Workload::sizeOutputBuffers(prism::RenderDevice* device) {
    using workload_uploads_detail::ensureBuffer;
    const uint64_t n = drawData.vertexCount() == 0 ? 1 : drawData.vertexCount();
    constexpr uint32_t flags = prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::UNORDERED_ACCESS;
    ensureBuffer(device, outputBuffers[OutputBufferPositions], n * 16, flags);
    ensureBuffer(device, outputBuffers[OutputBufferTexcoords], n * 8, flags);
    ensureBuffer(device, outputBuffers[OutputBufferColors], n * 16, flags);
}

}  // namespace Lumo
