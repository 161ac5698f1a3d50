// The program itself, run in a scratch folder: the search for cartridge images
// and the failure message, status and log lines when none is valid.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qv/startup.h"
#include "testkit/files.h"

namespace {

namespace fs = std::filesystem;

using testkit::read_text;
using testkit::write_text;

// The program copied into a scratch folder (its own folder is searched), with
// its data folder beside it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(QV_PROGRAM_PATH, root_ / "quorvale"); }

    // Runs the program; returns its exit status.
    int run(const std::string& env = "") {
        const std::string command = "cd '" + root_.string() + "' && env QV_DATA_DIR='" + data().string() + "' " + env +
                                    " ./quorvale > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path data() const { return root_ / "data"; }
    std::string err() const { return read_text(root_ / "err.txt"); }
    std::string log() const { return read_text(data() / "qv.log"); }

    // Fails unless the lines appear in the text in this order.
    static void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
        size_t at = 0;
        for (const auto& line : lines) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << text;
            at = found + line.size();
        }
    }

    testkit::TempFolder folder_{"qv_program_"};
    const fs::path& root_ = folder_.path();
};

TEST_F(ProgramTest, WithNoImageItSaysSoLogsAndExitsWithStatus1) {
    EXPECT_EQ(run(), 1);
    expect_in_order(err(), {"Error: No se encontro una ROM valida de Quorvale (USA).\n\n",
                            "o en la subcarpeta rom\\. El nombre da igual.\n\n", "SHA-1 esperado: ",
                            "Hash interno (XXH3-64): 0x", "\nNo se encontro ningun archivo .z64.\n"});
    expect_in_order(log(),
                    {"[qv-env] tick: QV_DET_CLOCK=1 QV_DET_CLOCK_BIAS=15625\n", "=== Quorvale Dirura starting ===\n",
                     "version 0.7.3\n", "app folder: " + data().string() + "\n", "argc=1 argv0=./quorvale\n",
                     "rom candidates: 0\n", "ROM validation FAILED\n"});
    EXPECT_TRUE(fs::is_directory(data() / "saves"));
}

TEST_F(ProgramTest, CandidatesInRomComeFirstAndEachIsTriedAndListed) {
    write_text(root_ / "rom" / "b.z64", "not a cartridge");
    write_text(root_ / "rom" / "a.z64", std::string("\x80\x37\x12\x40", 4) + std::string(0x40, 'x'));
    write_text(root_ / "c.Z64", "");
    write_text(root_ / "d.z64.bak", "not a candidate");
    fs::create_directories(root_ / "e.z64");  // a folder is not a candidate

    EXPECT_EQ(run("QV_DET_CLOCK=0"), 1);
    const auto rom = (root_ / "rom").string();
    expect_in_order(log(), {"[qv-env] tick: QV_DET_CLOCK=0 QV_DET_CLOCK_BIAS=15625\n", "rom candidates: 3\n",
                            "probando ROM: " + rom + "/a.z64\n", "  select_rom -> 3 (0=Good)\n",
                            "probando ROM: " + rom + "/b.z64\n", "  select_rom -> 2 (0=Good)\n",
                            "probando ROM: " + root_.string() + "/c.Z64\n", "  select_rom -> 1 (0=Good)\n",
                            "ROM validation FAILED\n"});
    expect_in_order(err(),
                    {"\nArchivos .z64 encontrados (ninguno valido):", "\n  - a.z64", "\n  - b.z64", "\n  - c.Z64\n"});
}

TEST(RomCandidates, OnlyTheZ64ExtensionCountsInAnyCase) {
    const struct {
        const char* name;
        bool z64;
    } cases[] = {
        {"game.z64", true},  {"GAME.Z64", true}, {"a.b.z64", true},  {".z64", true}, {"game.z64.bak", false},
        {"game.n64", false}, {"z64", false},     {"game.z6", false}, {".", false},   {"..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::is_z64_file(fs::path("/some/folder") / c.name), c.z64) << c.name;
}

TEST(RomFailureMessage, NamesTheUnwritableFolderAndAMissingExpectedDigest) {
    const std::vector<fs::path> two = {"/g/rom/a.z64", "/g/b.z64"};
    const struct {
        std::vector<int> results;
        uint64_t digest;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    } cases[] = {
        // A valid image whose copy could not be stored: its own message.
        {{3, 7},
         0x0123456789ABCDEF,
         {"es valida, pero no se pudo guardar su copia en la carpeta:\n  /data/qv\n", "ROM: b.z64"},
         {"No se encontro una ROM valida"}},
        // No valid image, expected digest set: the plain message.
        {{3, 5},
         0x0123456789ABCDEF,
         {"No se encontro una ROM valida", "Hash interno (XXH3-64): 0x0123456789ABCDEF\n", "\n  - a.z64\n  - b.z64"},
         {"no tiene hash esperado", "no se pudo guardar"}},
        // A build without an expected digest says so and how to set it.
        {{3, 5},
         0,
         {"No se encontro una ROM valida", "Esta compilacion no tiene hash esperado", "-DQV_ROM_XXH3=0x"},
         {"no se pudo guardar"}},
    };
    for (const auto& c : cases) {
        const std::string m = qv::rom_failure_message(two, c.results, c.digest, std::string(40, '0'), "/data/qv");
        for (const auto& text : c.has) EXPECT_NE(m.find(text), std::string::npos) << text << "\nin:\n" << m;
        for (const auto& text : c.lacks) EXPECT_EQ(m.find(text), std::string::npos) << text << "\nin:\n" << m;
    }
}

}  // namespace
