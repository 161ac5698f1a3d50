// The event and display-list traces.
#include "event_traces.h"

#include <cstdio>
#include <mutex>

#include "env.h"
#include "hostos/threads.h"
#include "hostos/vi.h"
#include "threads_internal.h"

namespace hostos::traces {

namespace event_trace_files {
struct CappedFile {
    explicit CappedFile(const char* file_name) : name(file_name) {}
    const char* name;
    std::mutex mutex;
    FILE* file = nullptr;
    size_t written = 0;
    bool stopped = false;
    // Writes one line (flushed) until 0x400000 bytes were written.
    template <typename... Args>
    void line(const char* format, Args... args) {
        std::lock_guard lock(mutex);
        if (stopped) return;
        if (!file && !(file = std::fopen(name, "w"))) {
            stopped = true;
            return;
        }
        const int n = std::fprintf(file, format, args...);
        std::fflush(file);
        written += n > 0 ? static_cast<size_t>(n) : 0;
        if (written > 0x400000) stopped = true;
    }
};
CappedFile evt{"qv_evt.log"};
CappedFile dl{"qv_dl.log"};
}  // namespace event_trace_files

void event_line(const char* stage, uint32_t event, uint32_t mq, uint32_t msg) {
    if (!env::is_set("QV_MQLOG_ALL")) return;
    const uint32_t t = get_current_thread();
    event_trace_files::evt.line("[EVT] t_vis=%llu %s tid=%d event=%d mq=%08X msg=%08X\n",
                                static_cast<unsigned long long>(get_vi_count()), stage,
                                t ? detail::thread_id_of(t) : -1, static_cast<int>(event), mq, msg);
}

void dl_line(const char* stage, const OSTask& task) {
    if (!env::is_set("QV_MQLOG_ALL")) return;
    // Only the stage and the display list are known here; the other fields stay 0.
    event_trace_files::dl.line("[DL] %s dl=%08X type=%u mq=%08X msg=%08X\n", stage, task.data_ptr, 0u, 0u, 0u);
}

}  // namespace hostos::traces
