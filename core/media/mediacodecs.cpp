#include "mediacodecs.h"

#include <algorithm>

#include <dlfcn.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace Quorvane {

namespace {

struct LoadedCodecs
{
    MediaCodecs *codecs = nullptr;
    std::string problem;
};

// The running program's own file, links resolved; empty when it cannot be told.
std::filesystem::path programFile()
{
    std::error_code error;
#ifdef __APPLE__
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    return std::filesystem::canonical(buffer.c_str(), error);
#else
    return std::filesystem::canonical("/proc/self/exe", error);
#endif
}

// Where the module is: by an absolute path beside the program, never by a search that could
// reach the working folder. A program inside the build folder takes the build's module.
std::filesystem::path modulePath()
{
    const std::filesystem::path program = programFile();
    if (program.empty())
        return {};
    const std::filesystem::path build = std::filesystem::path(QUORVANE_BUILD_DIR);
    const bool isInBuild = std::mismatch(build.begin(), build.end(), program.begin(), program.end()).first == build.end();
    if (isInBuild)
        return std::filesystem::path(QUORVANE_BUILD_MODULE_DIR) / QUORVANE_CODECS_MODULE;
    return (program.parent_path() / QUORVANE_INSTALLED_MODULE_DIR / QUORVANE_CODECS_MODULE).lexically_normal();
}

LoadedCodecs load()
{
    LoadedCodecs loaded;
    const std::filesystem::path path = modulePath();
    if (path.empty()) {
        loaded.problem = "media files cannot be read: the program cannot tell where it lies, so it cannot find "
                         + std::string(QUORVANE_CODECS_MODULE);
        return loaded;
    }
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *reason = dlerror();
        loaded.problem = "media files cannot be read: " + path.string() + " cannot be loaded (" + (reason ? reason : "no reason given") + ")";
        return loaded;
    }
    using Entry = MediaCodecs *(*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, mediaCodecsEntryPoint));
    if (!entry) {
        loaded.problem = "media files cannot be read: " + path.string() + " is not this program's module";
        return loaded;
    }
    // Kept loaded for the process: its decoders and their code outlive any one caller.
    loaded.codecs = entry();
    return loaded;
}

} // namespace

MediaCodecs *mediaCodecs(std::string *problem)
{
    static const LoadedCodecs loaded = load();
    if (!loaded.codecs && problem)
        *problem = loaded.problem;
    return loaded.codecs;
}

ProbeResult probeMediaFile(const std::filesystem::path &path, const ProbeLimits &limits)
{
    std::string problem;
    if (MediaCodecs *codecs = mediaCodecs(&problem))
        return codecs->probe(path, limits);
    ProbeResult result;
    result.failure = ProbeFailure { path, problem };
    return result;
}

std::unique_ptr<MediaDecoder> MediaDecoder::open(const std::filesystem::path &path, const ProbeLimits &limits, std::string &problem)
{
    if (MediaCodecs *codecs = mediaCodecs(&problem))
        return codecs->openDecoder(path, limits, problem);
    return nullptr;
}

} // namespace Quorvane
