// A main() for the fuzz harnesses without libFuzzer: feeds every file of the folders (or the
// files) named on the command line to LLVMFuzzerTestOneInput once, in name order. A harness
// reports a fault by crashing or aborting, so getting to the end is the pass; an input that
// takes longer than MaxSecondsPerInput fails as a hang would under libFuzzer. A missing folder
// is an error, as is finding no input at all; names starting with "." are not inputs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Far above what any input of the seeds or findings needs, even in a sanitizer build; an input
// whose work grows faster than its size takes minutes.
constexpr double MaxSecondsPerInput = 10;

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path &path)
{
    if (!std::filesystem::is_directory(path))
        return {path};
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            std::fprintf(stderr, "fuzz replay: %s does not exist\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path &file : inputsIn(path)) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes {std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "fuzz replay: cannot read %s\n", file.c_str());
                return 1;
            }
            // A buffer of exactly the input's size, as libFuzzer passes it, so that
            // AddressSanitizer sees a read past the end (a string would have room and a terminator
            // behind it).
            const auto copy = std::make_unique<uint8_t[]>(bytes.size());
            std::copy(bytes.begin(), bytes.end(), copy.get());
            std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
            std::fflush(stdout);
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(copy.get(), bytes.size());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (took.count() > MaxSecondsPerInput) {
                std::fprintf(stderr, "fuzz replay: %s took %.1f s\n", file.c_str(), took.count());
                return 1;
            }
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "fuzz replay: no input found\n");
        return 1;
    }
    std::printf("fuzz replay: %zu inputs, none failed\n", count);
    return 0;
}
