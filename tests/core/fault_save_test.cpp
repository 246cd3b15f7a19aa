// Saves that go wrong part of the way: a write error (disk full, an I/O error) and a process
// killed while writing or between writing and renaming. Each must leave the client file
// that was there before readable and exactly as it was.
#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// A client with answers on single and continuation pages, overrides, text beyond ASCII and
// rows in every worksheet; `tag` makes two clients differ everywhere.
void FillClient(TAnswer& store, Worksheets& sheets, const std::string& tag) {
    store.Set(1, 0, 0, tag + " Franklin");
    store.Set(1, 0, 14, tag + " Zoë Müller – “Jr.”");
    store.SetOvRide(1, 0, 14, true);
    store.PgCt(4) = 3;
    for (int c = 0; c <= 2; ++c) store.Set(4, c, 2, tag + " heir " + std::to_string(c));
    store.PgCt(10) = 2;
    store.Set(10, 1, 3, tag + " $1,234.50");
    store.Set(45, 0, 20, tag + " 0.125");
    sheets.ASchedList.AppendRow({"1/5/2018", tag + " house", "X"});
    sheets.ESchedList.AppendRow({"2/1/2018", tag + " rent", "12", "$1,200.00", "X"});
    sheets.TSchedList.AppendRow({"3/1/2018", tag + " visit", "1.5", "100"});
}

void ExpectSameClient(const TAnswer& a, const Worksheets& aSheets, const TAnswer& b, const Worksheets& bSheets) {
    EXPECT_EQ(a.PAnsw().PgCt, b.PAnsw().PgCt);
    ASSERT_EQ(a.PAnsw().texts.size(), b.PAnsw().texts.size());
    for (size_t i = 0; i < a.PAnsw().texts.size(); ++i) {
        ASSERT_EQ(a.PAnsw().texts[i], b.PAnsw().texts[i]) << "answer " << i;
        ASSERT_EQ(a.PAnsw().flags[i], b.PAnsw().flags[i]) << "flag " << i;
    }
    EXPECT_EQ(aSheets, bSheets);
}

class FaultySave : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-fault-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "client.gd6").string();
        FillClient(oldStore, oldSheets, "old");
        FillClient(newStore, newSheets, "new");
        std::string error;
        ASSERT_TRUE(SaveClientFile(path, oldStore, oldSheets, &error)) << error;
        oldBytes = *ReadWholeFile(path);
        newBytes = WriteClientFile(newStore, newSheets);
        ASSERT_NE(oldBytes, newBytes);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        return names;
    }
    // The file on disk is the old client, byte for byte, and reads back as it.
    void ExpectOldClientOnDisk() {
        EXPECT_EQ(*ReadWholeFile(path), oldBytes);
        TAnswer read;
        Worksheets readSheets;
        ErrorRecorder errors;
        ASSERT_TRUE(ReadClientFileAt(path, read, readSheets));
        EXPECT_TRUE(errors.Empty());
        ExpectSameClient(oldStore, oldSheets, read, readSheets);
    }

    fs::path dir;
    std::string path;
    TAnswer oldStore, newStore;
    Worksheets oldSheets, newSheets;
    std::string oldBytes, newBytes;
};

// A write that stops after `failAfter` bytes, with a result of -1 and `error` set, or of 0
// when `error` is 0 (the call wrote nothing); writes go in chunks of `chunk` bytes.
struct WriteFault {
    const char* name;
    double failAt;  // fraction of the file written before the failure
    size_t chunk;
    int error;
    const char* reason;  // the text of the error sentence
};

class FailingWrite : public FaultySave, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(FailingWrite, LeavesTheOldClientFileWholeAndNoTemporaryFile) {
    const WriteFault& fault = GetParam();
    const size_t failAfter = static_cast<size_t>(fault.failAt * static_cast<double>(newBytes.size()));
    size_t written = 0;
    AtomicWriteHooks hooks;
    hooks.write = [&](int fd, const char* data, size_t size) -> long {
        if (written >= failAfter) {
            if (fault.error == 0) return 0;
            errno = fault.error;
            return -1;
        }
        const size_t n = std::min({size, fault.chunk, failAfter - written});
        const long done = static_cast<long>(::write(fd, data, n));
        if (done > 0) written += static_cast<size_t>(done);
        return done;
    };
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path, newBytes, &error, &hooks));
    EXPECT_NE(error.find(fault.reason), std::string::npos) << error;
    ExpectOldClientOnDisk();
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"client.gd6"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingWrite,
    ::testing::Values(WriteFault{"DiskFullAtOnce", 0.0, 1 << 20, ENOSPC, "No space left"},
                      WriteFault{"DiskFullHalfway", 0.5, 4096, ENOSPC, "No space left"},
                      WriteFault{"NothingWrittenHalfway", 0.5, 4096, 0, "No space left"},
                      WriteFault{"IoErrorAtTheLastBytes", 0.9999, 1 << 20, EIO, "Input/output error"}),
    [](const ::testing::TestParamInfo<WriteFault>& p) { return std::string(p.param.name); });

TEST_F(FaultySave, InterruptedAndShortWritesAreCompleted) {
    int calls = 0;
    AtomicWriteHooks hooks;
    hooks.write = [&](int fd, const char* data, size_t size) -> long {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return static_cast<long>(::write(fd, data, std::min<size_t>(size, 1000)));
    };
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, newBytes, &error, &hooks)) << error;
    EXPECT_EQ(*ReadWholeFile(path), newBytes);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"client.gd6"});
}

// How the saving child process dies.
enum class Death { ExitBeforeRename, KilledBeforeRename, KilledWhileWriting };

struct KillCase {
    const char* name;
    Death death;
};

class KilledSave : public FaultySave, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledSave, LeavesTheOldClientFileWholeAndALaterSaveWorks) {
    const Death death = GetParam().death;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // The child saves the new client and dies on the way; it runs no test code.
        size_t written = 0;
        AtomicWriteHooks hooks;
        hooks.write = [&](int fd, const char* data, size_t size) -> long {
            if (death == Death::KilledWhileWriting && written > newBytes.size() / 2) ::raise(SIGKILL);
            const long n = static_cast<long>(::write(fd, data, std::min<size_t>(size, 8192)));
            if (n > 0) written += static_cast<size_t>(n);
            return n;
        };
        hooks.beforeRename = [death](const std::string&) {
            if (death == Death::ExitBeforeRename) ::_exit(3);
            ::raise(SIGKILL);
        };
        std::string error;
        WriteFileAtomically(path, newBytes, &error, &hooks);
        ::_exit(4);  // never reached when the hooks work
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (death == Death::ExitBeforeRename) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    ExpectOldClientOnDisk();
    // The dead process's temporary file is all that is left beside it, and it is not the
    // client file; the next save replaces the client file all the same.
    const auto files = FilesInDir();
    ASSERT_EQ(files.size(), 2u);
    std::string error;
    ASSERT_TRUE(SaveClientFile(path, newStore, newSheets, &error)) << error;
    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFileAt(path, read, readSheets));
    ExpectSameClient(newStore, newSheets, read, readSheets);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledSave,
                         ::testing::Values(KillCase{"ExitBeforeRename", Death::ExitBeforeRename},
                                           KillCase{"KilledBeforeRename", Death::KilledBeforeRename},
                                           KillCase{"KilledWhileWriting", Death::KilledWhileWriting}),
                         [](const ::testing::TestParamInfo<KillCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace tlw
