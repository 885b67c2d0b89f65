// The build regenerates enumeration tables exactly when their definitions
// or the generator change, and a regeneration that gives the same text
// leaves the file, and what is built from it, alone. The test drives a
// scratch CMake project that uses this tree's cmake/Qyt.cmake on a copy of
// qyt, so that it can edit both without touching the sources.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The project root, given by the build.
fs::path projectRoot() { return fs::path(VEXO_SOURCE_ROOT); }

std::string readFile(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void appendFile(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::app) << text; }

class GeneratorRebuildTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::system("cmake --version > /dev/null 2>&1") != 0 || std::system("ninja --version > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "needs cmake and ninja on PATH";
    work = fs::temp_directory_path() / ("qyt-rebuild-" + std::to_string(getpid()));
    fs::remove_all(work);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(projectRoot() / "qyt")) {
      if (!entry.is_regular_file() || entry.path().string().find("__pycache__") != std::string::npos)
        continue;
      fs::path target = work / "qyt" / fs::relative(entry.path(), projectRoot() / "qyt");
      fs::create_directories(target.parent_path());
      fs::copy_file(entry.path(), target);
    }
    writeFile(work / "src" / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.20)\n"
              "project(QytRebuild NONE)\n"
              "include(${QYT_CMAKE})\n"
              "set(gen ${CMAKE_BINARY_DIR}/gen)\n"
              "qyt_generate(enums ${CMAKE_SOURCE_DIR}/Defs.py HEADER ${gen}/Enums.h.inc SOURCE ${gen}/Enums.cpp\n"
              "  HEADER_INCLUDE Enums.h.inc)\n"
              "add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/built-from-header\n"
              "  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built-from-header\n"
              "  DEPENDS ${gen}/Enums.h.inc)\n"
              "add_custom_target(generate ALL DEPENDS ${gen}/Enums.h.inc ${gen}/Enums.cpp\n"
              "  ${CMAKE_BINARY_DIR}/built-from-header)\n");
    writeFile(defs(), "from qyt.enums import Definitions\n"
                      "defs = Definitions(namespace=\"rebuild\")\n"
                      "Mode = defs.plain_enum(\"Mode\", \"Device 1, Workgroup 2\")\n");
  }

  void TearDown() override {
    if (!work.empty())
      fs::remove_all(work);
  }

  fs::path defs() const { return work / "src" / "Defs.py"; }
  fs::path header() const { return work / "build" / "gen" / "Enums.h.inc"; }
  fs::path source() const { return work / "build" / "gen" / "Enums.cpp"; }
  // What the build makes from the header: remade whenever the header changes.
  fs::path dependent() const { return work / "build" / "built-from-header"; }

  int run(const std::string &command) const {
    return std::system((command + " >> '" + (work / "log.txt").string() + "' 2>&1").c_str());
  }
  int configure() const {
    return run("cmake -G Ninja -S '" + (work / "src").string() + "' -B '" + (work / "build").string() +
               "' -DQYT_DIR='" + (work / "qyt").string() + "' -DQYT_CMAKE='" +
               (projectRoot() / "cmake" / "Qyt.cmake").string() + "'");
  }
  int build() const { return run("cmake --build '" + (work / "build").string() + "'"); }
  std::string log() const { return readFile(work / "log.txt"); }

  fs::path work;
};

TEST_F(GeneratorRebuildTest, RegeneratesWhenDefinitionsOrGeneratorChange) {
  // A clean build generates the tables.
  ASSERT_EQ(configure(), 0) << log();
  ASSERT_EQ(build(), 0) << log();
  ASSERT_NE(readFile(header()).find("Workgroup = 2,"), std::string::npos) << log();

  // Nothing changed: the outputs are left alone.
  writeFile(header(), "stale");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_EQ(readFile(header()), "stale");

  // New data: regenerated with it.
  appendFile(defs(), "Extra = defs.plain_enum(\"Extra\", \"Subgroup 3\")\n");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_NE(readFile(header()).find("Subgroup = 3,"), std::string::npos);

  // A changed generator module regenerates too.
  writeFile(header(), "stale");
  appendFile(work / "qyt" / "qyt" / "enums_cpp.py", "\n# edited\n");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_NE(readFile(header()).find("Subgroup = 3,"), std::string::npos);

  // So does the C++ support text that the generator copies into sources.
  writeFile(source(), "stale");
  appendFile(work / "qyt" / "qyt" / "cpp" / "EnumLookup.inc", "\n// edited\n");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_NE(readFile(source()).find("// edited"), std::string::npos);
}

TEST_F(GeneratorRebuildTest, RegenerationWithTheSameTextTouchesNothing) {
  ASSERT_EQ(configure(), 0) << log();
  ASSERT_EQ(build(), 0) << log();
  const std::string text = readFile(header());
  const fs::file_time_type headerTime = fs::last_write_time(header());
  const fs::file_time_type sourceTime = fs::last_write_time(source());
  const fs::file_time_type dependentTime = fs::last_write_time(dependent());

  // qyt runs again after a change to one of its modules, and writes what
  // the files already hold: neither they nor what depends on them change.
  appendFile(work / "qyt" / "qyt" / "enums_cpp.py", "\n# a comment\n");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_EQ(readFile(header()), text);
  EXPECT_EQ(fs::last_write_time(header()), headerTime);
  EXPECT_EQ(fs::last_write_time(source()), sourceTime);
  EXPECT_EQ(fs::last_write_time(dependent()), dependentTime);
  EXPECT_FALSE(fs::exists(header().string() + ".tmp"));

  // A change of the text still reaches the file and its dependents.
  appendFile(defs(), "Extra = defs.plain_enum(\"Extra\", \"Subgroup 3\")\n");
  ASSERT_EQ(build(), 0) << log();
  EXPECT_NE(readFile(header()).find("Subgroup = 3,"), std::string::npos);
  EXPECT_NE(fs::last_write_time(dependent()), dependentTime);
}

TEST_F(GeneratorRebuildTest, BadDefinitionsFailTheBuildWithTheirError) {
  appendFile(defs(), "Mode.capabilities(\"Shader\", \"Device\")\n");
  ASSERT_EQ(configure(), 0) << log();
  EXPECT_NE(build(), 0);
  EXPECT_NE(log().find("Defs.py: Mode.capabilities: requirements need Definitions.availability(...) first"),
            std::string::npos)
      << log();
}

} // namespace
