// Installs the build into a temporary prefix, as `cmake --install` does for a user or a
// package, and checks it the way a distribution would: the desktop entry passes
// desktop-file-validate and points at installed files, the MIME definition is read by
// update-mime-database and claims exactly the extensions of the file kind table, the man page
// is where man looks and renders, and the installed velvane-cli runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "pbdf/PodFileInfo.h"
#include "support/ShellCommand.h"
#include "support/TempFiles.h"

namespace {
namespace fs = std::filesystem;
using testing::HasSubstr;

struct TRun {
    int Code;
    std::string Output; // standard output and standard error together
};

// Runs a shell command line, its standard error merged into its output.
TRun Shell(const std::string& command) {
    fixtures::ShellResult run = fixtures::RunShell(command + " 2>&1");
    return {run.status, std::move(run.output)};
}

std::string Quote(const fs::path& path) {
    return fixtures::ShellQuote(path.string());
}

bool HasTool(const std::string& name) {
    return Shell("command -v " + name).Code == 0;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadText(path));
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
        } else if (const size_t eq = line.find('='); inGroup && eq != std::string::npos) {
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return keys;
}

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<fixtures::TempDir>();
        installed_ = Shell("cmake --install " + Quote(VELVANE_BUILD_DIR) + " --prefix " +
                           Quote(prefix_->Path()));
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    void SetUp() override {
        ASSERT_EQ(installed_.Code, 0) << installed_.Output;
        for (const char* tool :
             {"desktop-file-validate", "update-mime-database", "xmllint", "man"}) {
            ASSERT_TRUE(HasTool(tool)) << tool << " is missing: scripts/setup installs it";
        }
    }

    static fs::path Prefix() { return prefix_->Path(); }
    static fs::path DesktopFile() { return Prefix() / "share/applications/velvane.desktop"; }

private:
    static std::unique_ptr<fixtures::TempDir> prefix_;
    static TRun installed_;
};
std::unique_ptr<fixtures::TempDir> InstallTest::prefix_;
TRun InstallTest::installed_;

TEST_F(InstallTest, InstalledCliRunsAndTellsItsVersion) {
    const TRun r = Shell(Quote(Prefix() / "bin/velvane-cli") + " --version");
    EXPECT_EQ(r.Code, 0) << r.Output;
    EXPECT_EQ(r.Output, "velvane-cli " VELVANE_VERSION_TEXT "\n");
}

TEST_F(InstallTest, DesktopEntryIsValidAndPointsAtInstalledFiles) {
    if (!VELVANE_WITH_WINDOW) {
        GTEST_SKIP() << "built without the window: no desktop entry";
    }
    const TRun validate = Shell("desktop-file-validate " + Quote(DesktopFile()));
    EXPECT_EQ(validate.Code, 0) << validate.Output;
    EXPECT_EQ(validate.Output, "") << "warnings or hints";

    auto keys = DesktopEntry(DesktopFile());
    // Opening a file from a file manager hands its path to the window.
    EXPECT_EQ(keys["Exec"], "velvane %f");
    const fs::path program = Prefix() / "bin/velvane";
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    // Icon= is a name looked up in the icon theme; hicolor is every theme's fallback.
    const fs::path icon = Prefix() / "share/icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg");
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    const TRun svg = Shell("xmllint --noout " + Quote(icon));
    EXPECT_EQ(svg.Code, 0) << svg.Output;
    EXPECT_THAT(ReadText(icon), HasSubstr("<svg xmlns=\"http://www.w3.org/2000/svg\""));
}

// Every extension of the table maps to the one type the desktop entry opens, whatever the
// case of the file name, and the type claims nothing else (the default row's ".*" would make
// every file with a dot a PBDF file).
TEST_F(InstallTest, MimeTypeClaimsExactlyTheKindTableExtensions) {
    const fs::path package = Prefix() / "share/mime/packages/velvane.xml";
    const TRun wellFormed = Shell("xmllint --noout " + Quote(package));
    ASSERT_EQ(wellFormed.Code, 0) << wellFormed.Output;

    // update-mime-database compiles a copy, as the shared-mime-info trigger does on install;
    // the copy's folder is made a data folder so that the tool has nothing to note about it.
    fixtures::TempDir data;
    const fs::path mime = data.Path() / "mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(package, mime / "packages/velvane.xml");
    const TRun update =
        Shell("XDG_DATA_HOME=" + Quote(data.Path()) + " update-mime-database " + Quote(mime));
    ASSERT_EQ(update.Code, 0) << update.Output;
    EXPECT_EQ(update.Output, "") << "the definition draws warnings";

    // globs2 lines: weight:type:glob[:flags]; the flag "cs" would make the glob case-sensitive.
    std::set<std::string> globs;
    std::set<std::string> types;
    std::istringstream lines(ReadText(mime / "globs2"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ':');) {
            fields.push_back(field);
        }
        ASSERT_GE(fields.size(), 3U) << line;
        types.insert(fields[1]);
        globs.insert(fields[2]);
        EXPECT_TRUE(fields.size() < 4 || fields[3].find("cs") == std::string::npos) << line;
    }

    std::set<std::string> expected;
    for (size_t row = 1; row < PodFileInfos.size(); ++row) {
        expected.insert(std::string("*") + PodFileInfos[row].Ext);
    }
    EXPECT_EQ(globs, expected);
    ASSERT_EQ(types.size(), 1U);
    if (VELVANE_WITH_WINDOW) {
        EXPECT_EQ(DesktopEntry(DesktopFile())["MimeType"], *types.begin() + ";");
    }
}

TEST_F(InstallTest, ManPageIsWhereManLooksAndRenders) {
    const fs::path page = Prefix() / "share/man/man1/velvane-cli.1.gz";
    ASSERT_TRUE(fs::is_regular_file(page));
    const TRun where = Shell("MANPATH=" + Quote(Prefix() / "share/man") + " man -w velvane-cli");
    EXPECT_EQ(where.Code, 0) << where.Output;
    EXPECT_EQ(fs::path(where.Output.substr(0, where.Output.find('\n'))), page);

    const TRun shown = Shell("LC_ALL=C MANWIDTH=80 man -l " + Quote(page));
    ASSERT_EQ(shown.Code, 0) << shown.Output;
    EXPECT_THAT(shown.Output, HasSubstr("list, export and import the textures of POD's PBDF data"));
    EXPECT_THAT(shown.Output, HasSubstr("velvane-cli " VELVANE_VERSION_TEXT));
    // Each command's own options come from its own help: import's --output is on no other.
    EXPECT_THAT(shown.Output, HasSubstr("--output"));
    // And the commands of a command: pack apply with its --replace.
    EXPECT_THAT(shown.Output, HasSubstr("pack apply"));
    EXPECT_THAT(shown.Output, HasSubstr("--replace"));
    EXPECT_THAT(shown.Output, HasSubstr("EXIT STATUS"));
    EXPECT_THAT(shown.Output, testing::Not(HasSubstr("warning")));
}

} // namespace
