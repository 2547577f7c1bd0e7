// Runs grail-server as a child process for a test, the way the programs meet
// it: over the real DDE transport, with a database of its own made from a
// seed file, in a DDE directory of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace kivtest {

class GrailServerProcess {
  public:
    GrailServerProcess() = default;
    ~GrailServerProcess() { Stop(); }

    // Starts the server and waits for its "ready" line; arguments are added
    // after --db. False (with the reason in Error()) when it did not come up.
    bool Start(const std::filesystem::path& db, const std::vector<std::string>& arguments) {
        QStringList args{"--db", QString::fromStdString(db.string()), "--verbose"};
        for (const std::string& argument : arguments) args << QString::fromStdString(argument);
        // A server of an earlier start that has not been reaped yet (a
        // loaded machine) is ended first: QProcess starts no second one.
        Stop();
        if (process_.state() != QProcess::NotRunning) {
            error_ = "the earlier grail-server did not end";
            return false;
        }
        // Only this start's "ready" line counts; earlier output is kept for
        // the tests that count requests across restarts.
        const size_t before = out_.size();
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QString(KIV_BIN_DIR "/grail-server"), args);
        if (!process_.waitForStarted(5000)) {
            error_ = "grail-server did not start";
            return false;
        }
        if (!input_.empty()) {
            process_.write(input_.data(), static_cast<qint64>(input_.size()));
            process_.closeWriteChannel();
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            Read(50);
            if (out_.find("ready\n", before) != std::string::npos) return true;
            if (process_.state() == QProcess::NotRunning) break;
        }
        error_ = "no ready line; stderr: " + process_.readAllStandardError().toStdString();
        return false;
    }

    // What the server printed so far (its "ready" line, then one line per
    // message it received).
    std::string Output(int waitMs = 100) {
        Read(waitMs);
        return out_;
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }

    // Waits until `count` lines beginning with `start` have been printed.
    bool WaitForLines(const std::string& start, int count, int ms = 5000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            out_ += process_.readAllStandardOutput().toStdString();
            if (CountLinesIn(out_, start) >= count) return true;
            if (clock.elapsed() > ms || process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(10);
        }
    }

    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        // A killed process ends at once, but on a loaded machine it may take
        // a while to be reaped.
        process_.waitForFinished(30000);
    }
    // SIGTERM, as an operator stops it. Returns the exit code, -1 if it did
    // not exit by itself.
    int Terminate() {
        if (process_.state() == QProcess::NotRunning) return process_.exitCode();
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(5000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        Terminate();
        Kill();
    }
    qint64 Pid() const { return process_.processId(); }
    // What the next starts get on standard input (then its end).
    void SetInput(std::string text) { input_ = std::move(text); }
    const std::string& Error() const { return error_; }

  private:
    static int CountLinesIn(const std::string& text, const std::string& start) {
        int count = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            if (text.compare(pos, start.size(), start) == 0) ++count;
            pos = end + 1;
        }
        return count;
    }

    void Read(int waitMs) {
        QElapsedTimer clock;
        clock.start();
        do {
            process_.waitForReadyRead(10);
            out_ += process_.readAllStandardOutput().toStdString();
        } while (clock.elapsed() < waitMs);
    }

    QProcess process_;
    std::string out_;
    std::string error_;
    std::string input_;
};

// A TCP port nobody listens on at the moment.
inline uint16_t FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Counts the lines of `text` that begin with `start`.
inline int CountLines(const std::string& text, const std::string& start) {
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (text.compare(pos, start.size(), start) == 0) ++count;
        pos = end + 1;
    }
    return count;
}

// The tests' QApplication, made once for the whole test program.
inline void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "kivtest";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace kivtest
