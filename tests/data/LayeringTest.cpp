// The folders of src/ are layers: a file may include its own folder and the folders below
// it, never one above. The check reads every quoted #include of a tree, so that an upward
// include fails the suite with its file and line. And one name is one file: no two files of
// the tree share a name, and an include names its file by its path from the tree's root, so
// that neither a search by file name nor an include can land in the wrong folder.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// From the bottom up.
const std::vector<std::string> kLayers{"platform", "data",    "shell",   "ledger", "debts",      "stock",
                                       "sales",    "purchases", "cashbank", "payroll", "assets", "taxreports",
                                       "maintenance"};

int layerOf(const std::string& folder)
{
    const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
    return it == kLayers.end() ? -1 : int(it - kLayers.begin());
}

struct IncludeReport {
    int includes = 0;                   // quoted includes read
    std::vector<std::string> findings;  // "<file>:<line>: ..." relative to the tree, sorted
};

// The top folder an include of `from` reaches, looked up as the compiler does: beside the
// including file first ("btrieve.h", "../shell/Calc.h"), then from the root ("data/Money.h").
// Empty when it leaves the tree.
std::string reachedFolder(const fs::path& root, const fs::path& from, const std::string& name)
{
    fs::path target = (from.parent_path() / name).lexically_normal();
    if (!fs::exists(target))
        target = (root / name).lexically_normal();
    const fs::path rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..")
        return {};
    return rel.begin()->string();
}

// The name of a quoted include on the line, or empty.
std::string quotedInclude(const std::string& line)
{
    const auto blank = [&](std::size_t i) { return line.find_first_not_of(" \t", i); };
    std::size_t i = blank(0);
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = blank(i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = blank(i + 7);
    if (i == std::string::npos || line[i] != '"')
        return {};
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

IncludeReport checkIncludes(const fs::path& root)
{
    IncludeReport report;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
            continue;
        const fs::path rel = path.lexically_relative(root);
        const std::string folder = rel.begin()->string();
        const int layer = layerOf(folder);
        if (layer < 0) {
            report.findings.push_back(rel.string() + ": folder " + folder + " is not in the order of the layers");
            continue;
        }
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string name = quotedInclude(line);
            if (name.empty())
                continue;
            ++report.includes;
            const std::string target = reachedFolder(root, path, name);
            const std::string where = rel.string() + ":" + std::to_string(number) + ": \"" + name + "\"";
            if (target.empty())
                report.findings.push_back(where + " leaves src/");
            else if (layerOf(target) < 0)
                report.findings.push_back(where + " reaches " + target + ", which is not in the order of the layers");
            else if (layerOf(target) > layer)
                report.findings.push_back(where + " points up from " + folder + " to " + target);
        }
    }
    std::sort(report.findings.begin(), report.findings.end());
    return report;
}

// Build files that CMake itself names, one a folder.
bool folderOwnName(const fs::path& aFile) { return aFile.filename() == "CMakeLists.txt"; }

// Every file name that more than one file of the tree carries, with their places, and every
// quoted include that is not a path from the root (a bare name, one beside the file, a "../").
std::vector<std::string> checkOneNameOneFile(const fs::path& root)
{
    std::map<std::string, std::vector<std::string>> places;
    std::vector<std::string> findings;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || folderOwnName(path))
            continue;
        const fs::path rel = path.lexically_relative(root);
        places[path.filename().string()].push_back(rel.string());
        if (path.extension() != ".h" && path.extension() != ".cpp")
            continue;
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string name = quotedInclude(line);
            if (name.empty())
                continue;
            const fs::path named = fs::path(name).lexically_normal();
            if (named.string() != name || !fs::is_regular_file(root / named))
                findings.push_back(rel.string() + ":" + std::to_string(number) + ": \"" + name +
                                   "\" is not a path from src/");
        }
    }
    for (auto& [name, files] : places) {
        if (files.size() < 2)
            continue;
        std::sort(files.begin(), files.end());
        std::string line = name + " names " + std::to_string(files.size()) + " files:";
        for (const std::string& f : files)
            line += " " + f;
        findings.push_back(line);
    }
    std::sort(findings.begin(), findings.end());
    return findings;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// One file of a small source tree made for a check's own test, its folders with it.
void writeTreeFile(const fs::path& aRoot, const std::string& aRel, const std::string& aText)
{
    fs::create_directories((aRoot / aRel).parent_path());
    std::ofstream(aRoot / aRel) << aText;
}

}  // namespace

TEST(Layering, NoIncludeOfSrcPointsUpTheLayers)
{
    const fs::path root = fs::path(VX_SOURCE_ROOT) / "src";
    ASSERT_TRUE(fs::is_directory(root / "data")) << root;
    const IncludeReport report = checkIncludes(root);
    EXPECT_GT(report.includes, 0);
    EXPECT_TRUE(report.findings.empty()) << joined(report.findings);
}

// The check itself, over a small tree: what points up, leaves the tree or reaches an unknown
// folder is named with its file and line; includes down, sideways within a folder and beside
// the file pass.
TEST(Layering, CheckNamesEveryUpwardIncludeWithFileAndLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::path(dir.path().toStdString());
    const auto write = [&](const std::string& rel, const std::string& text) { writeTreeFile(root, rel, text); };
    write("platform/kit/Kit.h", "#pragma once\n#include \"Inner.h\"\n#include <QString>\n");
    write("platform/kit/Inner.h", "#pragma once\n#include \"data/Money.h\"\n");
    write("data/Money.h", "#pragma once\n#include \"platform/kit/Kit.h\"\n");
    write("data/Rule.cpp", "#include \"data/Money.h\"\n\n  #  include \"shell/Form.h\"\n");
    write("shell/Form.h", "#pragma once\n#include \"../ledger/Entry.h\"\n#include \"../../outside.h\"\n");
    write("ledger/Entry.cpp", "#include \"ledger/Entry.h\"\n#include \"maintenance/Repair.h\"\n");
    write("ledger/Entry.h", "#pragma once\n#include \"shell/Form.h\"\n#include \"reports/Sheet.h\"\n");
    write("maintenance/Repair.h", "#pragma once\n#include \"ledger/Entry.h\"\n");
    write("notes/Readme.h", "#pragma once\n");

    const IncludeReport report = checkIncludes(root);
    EXPECT_EQ(report.includes, 12);
    const std::vector<std::string> expected{
        "data/Rule.cpp:3: \"shell/Form.h\" points up from data to shell",
        "ledger/Entry.cpp:2: \"maintenance/Repair.h\" points up from ledger to maintenance",
        "ledger/Entry.h:3: \"reports/Sheet.h\" reaches reports, which is not in the order of the layers",
        "notes/Readme.h: folder notes is not in the order of the layers",
        "platform/kit/Inner.h:2: \"data/Money.h\" points up from platform to data",
        "shell/Form.h:2: \"../ledger/Entry.h\" points up from shell to ledger",
        "shell/Form.h:3: \"../../outside.h\" leaves src/",
    };
    EXPECT_EQ(report.findings, expected) << joined(report.findings);
}

TEST(Layering, EveryFileOfSrcHasANameOfItsOwnAndIsIncludedByItsPath)
{
    const fs::path root = fs::path(VX_SOURCE_ROOT) / "src";
    ASSERT_TRUE(fs::is_directory(root / "data")) << root;
    const std::vector<std::string> findings = checkOneNameOneFile(root);
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

// The check itself, over a small tree: a name that two or three files carry is named with every
// place, whatever the file's kind; an include beside the file, up and over, or by a name only
// the file's own folder holds is named with its file and line. A build file of each folder, an
// include by its path and a system include pass.
TEST(Layering, CheckNamesEverySharedFileNameAndEveryIncludeNotByItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::path(dir.path().toStdString());
    const auto write = [&](const std::string& rel, const std::string& text) { writeTreeFile(root, rel, text); };
    write("data/Comps.h", "#pragma once\n#include \"data/Money.h\"\n#include <QString>\n");
    write("data/Comps.cpp", "#include \"data/Comps.h\"\n#include \"Money.h\"\n");
    write("data/Money.h", "#pragma once\n");
    write("data/CMakeLists.txt", "\n");
    write("shell/Comps.h", "#pragma once\n#include \"../data/Money.h\"\n");
    write("shell/Names.qrc", "\n");
    write("ledger/Names.qrc", "\n");
    write("ledger/Comps.h", "#pragma once\n#include \"./Comps.h\"\n#include \"ledger/Gone.h\"\n");
    write("ledger/CMakeLists.txt", "\n");

    const std::vector<std::string> expected{
        "Comps.h names 3 files: data/Comps.h ledger/Comps.h shell/Comps.h",
        "Names.qrc names 2 files: ledger/Names.qrc shell/Names.qrc",
        "data/Comps.cpp:2: \"Money.h\" is not a path from src/",
        "ledger/Comps.h:2: \"./Comps.h\" is not a path from src/",
        "ledger/Comps.h:3: \"ledger/Gone.h\" is not a path from src/",
        "shell/Comps.h:2: \"../data/Money.h\" is not a path from src/",
    };
    const std::vector<std::string> findings = checkOneNameOneFile(root);
    EXPECT_EQ(findings, expected) << joined(findings);
}
