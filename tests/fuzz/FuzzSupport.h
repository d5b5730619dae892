#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include <QEventLoop>
#include <qcoro/qcorotask.h>

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput; LLVMFuzzerInitialize
// is defined once here. Built with ZT_FUZZ they run under libFuzzer; in the normal build the
// same code is linked with a main that replays the seed inputs, so the targets keep building
// and their seeds run under the sanitizer build too.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace zt::fuzz {

// Ends the run with a finding when the condition does not hold.
[[noreturn]] inline void fail(const char* condition, const char* file, int line, std::string_view detail) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s at %s:%d %.*s\n", condition, file, line,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The input as text.
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Makes the Qt application object of the run (the event loop, the offscreen platform) and
// points the log into a temporary folder.
void initializeQt(int* argc, char*** argv);

// Runs the task to its end in a nested event loop and rethrows its error (QCoro::waitFor
// never returns when the task fails).
template <typename T>
void runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    [](QCoro::Task<T> running, QEventLoop& l, bool& d, std::exception_ptr& e) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    }(std::move(task), loop, done, error);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

}  // namespace zt::fuzz

#define ZT_FUZZ_CHECK(condition, detail) \
    ((condition) ? (void)0 : ::zt::fuzz::fail(#condition, __FILE__, __LINE__, (detail)))
