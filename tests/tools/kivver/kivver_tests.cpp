/*
 * Runs the built kivver binary with different arguments and compares its exit status, output and
 * error text. The status separates three outcomes: 0 when the file was reported, 1 when a file is
 * missing or has no version information, 2 when no file was given. Error messages are matched in
 * full, so rewording one in the tool breaks a test here.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing/run_program.h"
#include "testing/temp_dir.h"

namespace {

const std::filesystem::path kKivver = std::filesystem::path(KIV_BIN_DIR) / "kivver";

class Kivver : public kivtest::TempWindirTest {};

TEST_F(Kivver, PrintsItsOwnVersionResource) {
    const kivtest::ProgramResult result = kivtest::RunProgram(kKivver, {kKivver.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The whole output is matched, so a new version number or column width must be changed here
    // too.
    EXPECT_EQ(result.out, kKivver.string() +
                              "\n"
                              "  File version:    1.10.0.0\n"
                              "  CompanyName:     Kiv Software\n"
                              "  FileDescription: Kiv Pro Version Information\n"
                              "  FileVersion:     1.10\n"
                              "  InternalName:    kivver\n"
                              "  LegalCopyright:  Copyright (C) 2026 Kiv Software\n");
}

TEST_F(Kivver, FindsFilesByWindowsName) {
    // KIVVER.EXE is found in the running program's directory.
    const kivtest::ProgramResult result = kivtest::RunProgram(kKivver, {"KIVVER.EXE"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // rfind from position 0 matches only at the start: the heading must be the resolved path, not
    // the name as typed.
    EXPECT_EQ(result.out.rfind(kKivver.string() + "\n", 0), 0u) << result.out;
}

TEST_F(Kivver, FileWithoutVersionInformationIsNamedAndFails) {
    const kivtest::ProgramResult result = kivtest::RunProgram(kKivver, {"/etc/hostname"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kivver: /etc/hostname: no version information\n");
}

TEST_F(Kivver, MissingFileIsNamedButTheOthersArePrinted) {
    const kivtest::ProgramResult result =
        kivtest::RunProgram(kKivver, {"NOSUCH.DLL", kKivver.string()});
    // One missing file decides the status of the whole run, though the file after it is still
    // printed.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kivver: NOSUCH.DLL: file not found\n");
    EXPECT_NE(result.out.find("FileDescription: Kiv Pro Version Information\n"), std::string::npos);
}

TEST_F(Kivver, WithoutFilesPrintsUsage) {
    const kivtest::ProgramResult result = kivtest::RunProgram(kKivver, {});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "usage: kivver FILE...\n");
}

}  // namespace
