// Writes a synthetic snapshot document (or, with --response, the whole
// JSON-RPC response body that carries it) to a file or stdout.
#include "bench/snapshot_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Prints the option summary and returns 64, which main returns as the exit status for any unusable
// argument.
int usage()
{
    std::fprintf(stderr,
                 "usage: hvt-gen-snapshot [--objects N] [--seed S] [--timestamp T] [--response] [-o FILE]\n"
                 "  --objects N   objects including the root, 1..65535 (default 65535)\n"
                 "  --seed S      generator seed (default 1)\n"
                 "  --response    write the JSON-RPC response body instead of the bare document\n"
                 "  -o FILE       output file (default stdout)\n");
    return 64;
}

// Accepts only a whole decimal number from 0 to `max`. Empty text fails because end == text, and
// "12x" fails on the trailing character. "-1" is refused explicitly, because strtoull would
// otherwise negate it into a huge value. Overflow fails through errno.
bool parseNumber(const char* text, unsigned long long max, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-' && out <= max;
}

} // namespace

int main(int argc, char** argv)
{
    hvtbench::SnapshotOptions options;
    bool response = false;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long n = 0;
        const bool hasValue = i + 1 < argc;
        // An option whose value does not parse falls through to the final else and prints usage;
        // --objects also rejects 0.
        if (arg == "--objects" && hasValue && parseNumber(argv[i + 1], 65535, n) && n >= 1) {
            options.objects = int(n);
            ++i;
        } else if (arg == "--seed" && hasValue && parseNumber(argv[i + 1], ~0ull, n)) {
            options.seed = n;
            ++i;
        } else if (arg == "--timestamp" && hasValue && parseNumber(argv[i + 1], 0xFFFFFFFFull, n)) {
            options.timestamp = std::uint32_t(n);
            ++i;
        } else if (arg == "--response") {
            response = true;
        } else if (arg == "-o" && hasValue) {
            outPath = argv[++i];
        } else {
            return usage();
        }
    }
    try {
        std::string text = hvtbench::GenerateSnapshot(options);
        if (response)
            text = hvtbench::WrapAsResponse(text);
        // Without -o the text goes to stdout, and stdout is then flushed rather than closed.
        FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
        if (!out) {
            std::fprintf(stderr, "cannot write %s: %s\n", outPath, std::strerror(errno));
            return 1;
        }
        const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // A short write or a failed close or flush gives exit status 1.
        if ((outPath ? std::fclose(out) : std::fflush(out)) != 0 || !ok) {
            std::fprintf(stderr, "write failed: %s\n", std::strerror(errno));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
