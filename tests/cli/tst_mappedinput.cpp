// A command's input that another program cuts short while the command reads it mapped.

#include "mappedinput.h"
#include "xmlbytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Quorvane;

// The run ends as a load that failed, with the file named, instead of dying of SIGBUS.
TEST(MappedInputDeathTest, AFileCutShortEndsTheRunAsAFailedLoad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("quorvane-cut-" + std::to_string(::getpid()) + ".fcpxml");
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::ofstream(file) << std::string(4 * page, 'x');
    EXPECT_EXIT(
            {
                Cli::reportInputCutShort("Cut.fcpxml", false);
                std::string problem;
                std::optional<XmlBytes> bytes = XmlBytes::mapFile(file, problem);
                if (!bytes)
                    std::exit(9);
                std::filesystem::resize_file(file, 0);
                volatile char lost = bytes->view()[2 * page];
                (void)lost;
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "\u201CCut.fcpxml\u201D changed on disk while it was read .*; nothing was written");
    std::filesystem::remove(file);
}
