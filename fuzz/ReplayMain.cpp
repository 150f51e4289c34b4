// Feeds committed inputs to a fuzz target without the fuzzer, so the ordinary test run (any
// compiler) keeps every input that once broke a reader from breaking it again. Each argument is
// a file or a folder of files. An input fails the run when the target aborts (a broken promise),
// when it takes more CPU time than the bound, or when it allocates past the memory bound.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underSanitizers = true;
#else
constexpr bool underSanitizers = false;
#endif
#else
constexpr bool underSanitizers = false;
#endif

// Targets read at most a few megabytes, which a reader linear in its input handles in a tenth of
// a second (a second with sanitizers, which slow everything down about tenfold); one that is
// quadratic takes many times the bound.
constexpr double secondsPerInput = underSanitizers ? 10.0 : 1.0;
constexpr rlim_t extraMegabytes = 512;

// An input still running when its CPU time passes the bound fails at once, instead of after the
// minutes a quadratic reader may take.
void overTime(int)
{
    static const char message[] = ": FAIL, over the time bound\n";
    (void)!write(STDOUT_FILENO, message, sizeof message - 1);
    _exit(EXIT_FAILURE);
}

void armTimeBound()
{
    const auto whole = static_cast<time_t>(secondsPerInput);
    const itimerval bound{{0, 0}, {whole, static_cast<suseconds_t>((secondsPerInput - double(whole)) * 1e6)}};
    setitimer(ITIMER_PROF, &bound, nullptr);
}

void disarmTimeBound()
{
    const itimerval none{};
    setitimer(ITIMER_PROF, &none, nullptr);
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Caps the heap at what the program uses now plus the bound. AddressSanitizer reserves terabytes
// of address space and keeps freed memory in quarantine, so under it the bound is left to the
// fuzzer's own limits.
void limitMemory()
{
    if (underSanitizers)
        return;
    std::ifstream status("/proc/self/status");
    std::string word;
    rlim_t dataKilobytes = 0;
    while (status >> word) {
        if (word == "VmData:") {
            status >> dataKilobytes;
            break;
        }
    }
    const rlim_t limit = (dataKilobytes / 1024 + extraMegabytes) * 1024 * 1024;
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_DATA, &bound);
}

std::vector<fs::path> inputsOf(const char *argument)
{
    std::vector<fs::path> inputs;
    const fs::path path(argument);
    if (fs::is_directory(path)) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else if (fs::exists(path)) {
        inputs.push_back(path);
    }
    return inputs;
}

std::vector<uint8_t> bytesOf(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    limitMemory();
    std::signal(SIGPROF, overTime);
    int replayed = 0;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path &input : inputsOf(argv[i])) {
            const std::vector<uint8_t> bytes = bytesOf(input);
            std::printf("%s (%zu bytes)", input.string().c_str(), bytes.size());
            std::fflush(stdout);
            const double start = cpuSeconds();
            armTimeBound();
            try {
                LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
                disarmTimeBound();
            } catch (const std::bad_alloc &) {
                disarmTimeBound();
                std::printf(": FAIL, allocated more than %llu MB\n",
                            static_cast<unsigned long long>(extraMegabytes));
                ++failed;
                ++replayed;
                continue;
            }
            const double seconds = cpuSeconds() - start;
            const bool slow = seconds > secondsPerInput;
            std::printf(": %.3f s%s\n", seconds, slow ? ", FAIL, over the time bound" : "");
            failed += slow ? 1 : 0;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed, %d failed\n", replayed, failed);
    return failed == 0 && replayed > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
