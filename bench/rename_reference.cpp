// The rename benchmark's reference: the bare system calls a rename by list needs at the least.
//   rename_reference <old-paths> <new-paths>
// Both files hold one path per line (LF); line i of the first moves to line i of the second with
// renameat2(RENAME_NOREPLACE). Only the loop of calls is timed; it prints "reference_ns <n>" and
// "moved <n>", and fails on the first move that fails.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdio.h> // renameat2, RENAME_NOREPLACE (glibc)
#include <string>
#include <time.h>
#include <vector>

namespace {

bool readLines(const char *path, std::vector<std::string> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return !in.bad();
}

long long nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rename_reference <old-paths> <new-paths>\n");
        return 2;
    }
    std::vector<std::string> from;
    std::vector<std::string> to;
    if (!readLines(argv[1], from) || !readLines(argv[2], to)) {
        std::fprintf(stderr, "cannot read the path lists\n");
        return 2;
    }
    if (from.size() != to.size()) {
        std::fprintf(stderr, "the path lists differ in length: %zu and %zu\n", from.size(),
                     to.size());
        return 2;
    }
    const long long start = nowNs();
    for (size_t i = 0; i < from.size(); ++i) {
        if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            std::fprintf(stderr, "%s -> %s: %s\n", from[i].c_str(), to[i].c_str(),
                         std::strerror(error));
            return 1;
        }
    }
    const long long elapsed = nowNs() - start;
    std::printf("reference_ns %lld\nmoved %zu\n", elapsed, from.size());
    return 0;
}
