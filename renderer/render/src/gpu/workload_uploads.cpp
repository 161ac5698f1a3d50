// The GPU copies of a workload's draw data.
#include "lumo/render/workload.h"

namespace Lumo {

namespace workload_uploads_detail {

template <typename T>
BufferUpload listUpload(const std::vector<T>& list, const ListCount& count, uint64_t stride, uint32_t flags,
                        BufferPair& pair) {
    BufferUpload upload;
    upload.data = list.data();
    const uint64_t held = list.size() * sizeof(T) / stride;
    upload.end = count.current < held ? count.current : held;
    upload.begin = count.previous < upload.end ? count.previous : upload.end;
    upload.stride = stride;
    upload.bufferFlags = flags;
    upload.bufferPair = &pair;
    return upload;
}

// A per-vertex list the vertex program reads through formatted views, one
// view per format given.
template <typename T>
BufferUpload vertexUpload(const std::vector<T>& list, const ListCount& count, BufferPair& pair,
                          std::initializer_list<prism::RenderFormat> formats) {
    BufferUpload upload =
        listUpload(list, count, sizeof(T), prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::FORMAT, pair);
    for (prism::RenderFormat format : formats) upload.formats.push_back(static_cast<uint32_t>(format));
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
    using workload_uploads_detail::vertexUpload;
    using F = prism::RenderFormat;
    constexpr uint32_t storage = prism::RenderBufferFlag::STORAGE;
    constexpr uint32_t vertex = prism::RenderBufferFlag::VERTEX;
    const DrawData& d = drawData;
    const auto& u = listCounts;
    auto& b = drawBuffers;
    const std::vector<BufferUpload> list = {
        vertexUpload(d.positions, u[DrawBufferPositions], b[DrawBufferPositions], {F::R32_FLOAT}),
        vertexUpload(d.velocities, u[DrawBufferVelocities], b[DrawBufferVelocities], {F::R32_FLOAT}),
        vertexUpload(d.texcoords, u[DrawBufferTexcoords], b[DrawBufferTexcoords], {F::R32_FLOAT}),
        vertexUpload(d.texcoordVelocities, u[DrawBufferTexcoordVelocities], b[DrawBufferTexcoordVelocities],
                     {F::R32_FLOAT}),
        // The colour bytes are the normal of a lit vertex.
        vertexUpload(d.colors, u[DrawBufferColors], b[DrawBufferColors], {F::R8_UINT, F::R8_SINT}),
        vertexUpload(d.viewProjIndices, u[DrawBufferViewProjIndices], b[DrawBufferViewProjIndices], {F::R16_UINT}),
        vertexUpload(d.worldIndices, u[DrawBufferWorldIndices], b[DrawBufferWorldIndices], {F::R16_UINT}),
        vertexUpload(d.fogIndices, u[DrawBufferFogIndices], b[DrawBufferFogIndices], {F::R16_UINT}),
        vertexUpload(d.lightIndices, u[DrawBufferLightIndices], b[DrawBufferLightIndices], {F::R16_UINT}),
        vertexUpload(d.lightCounts, u[DrawBufferLightCounts], b[DrawBufferLightCounts], {F::R8_UINT}),
        vertexUpload(d.lookAtIndices, u[DrawBufferLookAtIndices], b[DrawBufferLookAtIndices], {F::R16_UINT}),
        listUpload(d.faceIndices, u[DrawBufferFaceIndices], 4, storage | prism::RenderBufferFlag::INDEX,
                   b[DrawBufferFaceIndices]),
        listUpload(d.rdpParams, u[DrawBufferRDPParams], sizeof(RDPParams), storage, b[DrawBufferRDPParams]),
        listUpload(d.renderParams, u[DrawBufferRenderParams], sizeof(RenderParams), storage, b[DrawBufferRenderParams]),
        listUpload(d.rspFogVector, u[DrawBufferFog], sizeof(RSPFog), storage, b[DrawBufferFog]),
        listUpload(d.rspViewportVector, u[DrawBufferViewport], sizeof(RSPViewport), storage, b[DrawBufferViewport]),
        // The rectangle streams are also the raster pipelines' vertex streams.
        listUpload(d.rectPositions, u[DrawBufferRectPositions], 4, storage | vertex, b[DrawBufferRectPositions]),
        listUpload(d.rectTexcoords, u[DrawBufferRectTexcoords], 4, storage | vertex, b[DrawBufferRectTexcoords]),
        listUpload(d.rectColors, u[DrawBufferRectColors], 4, storage | vertex, b[DrawBufferRectColors]),
        listUpload(d.viewProjTransforms, u[DrawBufferViewProjTransforms], sizeof(DrawMatrix), storage,
                   b[DrawBufferViewProjTransforms]),
        listUpload(d.worldTransforms, u[DrawBufferWorldTransforms], sizeof(DrawMatrix), storage,
                   b[DrawBufferWorldTransforms]),
    };
    uploader->submit(worker, list);
}

void Workload::updateListCounts() {
    const DrawData& d = drawData;
    auto& c = listCounts;
    c[DrawBufferPositions].current = d.positions.size();
    c[DrawBufferVelocities].current = d.velocities.size();
    c[DrawBufferTexcoords].current = d.texcoords.size();
    c[DrawBufferTexcoordVelocities].current = d.texcoordVelocities.size();
    c[DrawBufferColors].current = d.colors.size();
    c[DrawBufferViewProjIndices].current = d.viewProjIndices.size();
    c[DrawBufferWorldIndices].current = d.worldIndices.size();
    c[DrawBufferFogIndices].current = d.fogIndices.size();
    c[DrawBufferLightIndices].current = d.lightIndices.size();
    c[DrawBufferLightCounts].current = d.lightCounts.size();
    c[DrawBufferLookAtIndices].current = d.lookAtIndices.size();
    c[DrawBufferFaceIndices].current = d.faceIndices.size();
    c[DrawBufferRDPParams].current = d.rdpParams.size();
    c[DrawBufferRenderParams].current = d.renderParams.size();
    c[DrawBufferFog].current = d.rspFogVector.size();
    c[DrawBufferViewport].current = d.rspViewportVector.size();
    c[DrawBufferRectPositions].current = d.rectPositions.size();
    c[DrawBufferRectTexcoords].current = d.rectTexcoords.size();
    c[DrawBufferRectColors].current = d.rectColors.size();
    c[DrawBufferViewProjTransforms].current = d.viewProjTransforms.size();
    c[DrawBufferWorldTransforms].current = d.worldTransforms.size();
    c[CountedListViewTransforms].current = d.viewTransforms.size();
    c[CountedListProjTransforms].current = d.projTransforms.size();
    c[CountedListLights].current = d.rspLightVector.size();
    c[CountedListLookAts].current = d.rspLookAtVector.size();
    c[CountedListTransformGroups].current = d.transformGroups.size();
    c[CountedListLoadOperations].current = loadOperations.size();
    c[CountedListDrawCallTiles].current = drawCallTiles.size();
    c[CountedListGPUTiles].current = gpuTiles.size();
}

void Workload::commitListCounts() {
    for (ListCount& count : listCounts) count.previous = count.current;
}

void Workload::sizeOutputBuffers(prism::RenderDevice* device) {
    using workload_uploads_detail::ensureBuffer;
    const uint64_t n = drawData.vertexCount() == 0 ? 1 : drawData.vertexCount();
    constexpr uint32_t flags = prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::UNORDERED_ACCESS;
    // The transformed vertices are the raster pipelines' vertex streams.
    constexpr uint32_t streamFlags = flags | prism::RenderBufferFlag::VERTEX;
    ensureBuffer(device, outputBuffers[OutputBufferPositions], n * 16, streamFlags);
    ensureBuffer(device, outputBuffers[OutputBufferTexcoords], n * 8, streamFlags);
    ensureBuffer(device, outputBuffers[OutputBufferColors], n * 16, streamFlags);
    for (OutputBuffer world : {OutputBufferWorldPositions, OutputBufferWorldNormals, OutputBufferWorldVelocities}) {
        ensureBuffer(device, outputBuffers[world], n * 16, flags);
    }
}

}  // namespace Lumo
