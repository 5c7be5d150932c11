// Writing files: what a write may replace, and what an interrupted write leaves behind.

#include "atomicfile.h"
#include "testsupport.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvane;
using namespace Quorvane::Test;

// A link is followed to the file it names; a folder, FIFO or device is never replaced.
TEST(AtomicFile, WritesWhereALinkLeadsAndRefusesWhatIsNoFile)
{
    TemporaryFolder folder;
    const std::filesystem::path real = folder.path() / "real.fcpxml";
    writeFile(real, "old");
    std::filesystem::create_symlink(real, folder.path() / "link.fcpxml");
    ASSERT_FALSE(writeFileAtomically(folder.path() / "link.fcpxml", [](const auto &sink) { sink("new"); }, true));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.fcpxml"));
    std::ifstream in(real);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "folder");
    const std::pair<std::filesystem::path, const char *> refused[] = {
        { folder.path() / "pipe", "it is a FIFO" }, { folder.path() / "folder", "it is a folder" }, { "/dev/null", "it is a device" },
    };
    for (const auto &[path, reason] : refused) {
        EXPECT_EQ(outputTarget(path).refusal, std::optional<std::string>(reason)) << path;
        EXPECT_EQ(writeFileAtomically(path, [](const auto &sink) { sink("x"); }, true), std::optional<std::string>(reason)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "pipe"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// SIGTERM (or SIGINT) in the middle of a write removes the temporary file before the process ends
// as the signal says.
TEST(AtomicFile, ASignalLeavesNoTemporaryFile)
{
    TemporaryFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporaryFilesOnSignals();
        AtomicFile file(folder.path() / "out.fcpxml");
        file.write([](const auto &sink) { sink(std::string(1 << 20, 'x')); });
        ::raise(SIGTERM);
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the process ends as the signal says";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no temporary file is left";
}
