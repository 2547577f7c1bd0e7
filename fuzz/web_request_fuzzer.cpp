// kivweb's request handling on outside input: the method, the path, the
// cookie header, the Origin and Host headers and the query or form fields,
// each a part of the input. A guest session is made at the start; the word
// SESSION in the cookie stands for its real cookie, so that the pages behind
// the login are reached too. The worker is /bin/false: the pages that run a
// plug-in take their failure path, and no process outlives the run.
#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "boarddb/schema.h"
#include "fuzz/fuzz_support.h"
#include "web/app.h"
#include "web/password.h"
#include "web/plugin_worker.h"
#include "web/store.h"

namespace {

struct Fixture {
    std::unique_ptr<kivweb::Store> store;
    std::unique_ptr<kivweb::App> app;
    std::string cookie;
};

Fixture& TheFixture() {
    static Fixture fixture = [] {
        Fixture f;
        const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
        const std::string db = (scratch.root / "board.db").string();
        std::filesystem::remove(db);
        if (!boarddb::OpenBoard(db, boarddb::Missing::Create)) std::abort();
        // A plain screen to show: a text record and two buttons.
        std::ofstream(scratch.board / "PLAIN.SCR", std::ios::binary)
            << std::string("\x01\x08\x08\x00\x00\x00\x0e\x00\x10\x00\x00\x00\x00\x00\x00", 15);
        kivweb::StartCrypto();
        auto store = kivweb::Store::Open(db);
        if (!store) std::abort();
        f.store = std::move(*store);
        kivweb::Config config;
        config.board = scratch.board.string();
        config.screenDir = scratch.board.string();
        config.db = db;
        config.kivhost = "/bin/false";
        config.runDir = scratch.root.string();
        config.nodes = 1000;
        config.guest = true;
        f.app = std::make_unique<kivweb::App>(config, *f.store);
        kivweb::Request guest;
        guest.method = "POST";
        guest.path = "/guest";
        for (const auto& [key, value] : f.app->Handle(guest).headers) {
            if (key == "Set-Cookie") f.cookie = value.substr(0, value.find(';'));
        }
        return f;
    }();
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    TheFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& fixture = TheFixture();
    const std::vector<std::string_view> parts = kivfuzz::SplitParts(data, size);
    const auto part = [&](size_t i) {
        return i < parts.size() ? std::string(parts[i]) : std::string();
    };
    kivweb::Request request;
    request.method = part(0) == "POST" ? "POST" : "GET";
    request.path = part(1);
    request.cookie = part(2);
    if (const size_t at = request.cookie.find("SESSION"); at != std::string::npos)
        request.cookie.replace(at, 7, fixture.cookie);
    request.origin = part(3);
    request.host = part(4);
    request.remoteAddress = "127.0.0.1";
    // The fields: key=value, one a line.
    std::string fields = part(5);
    for (size_t at = 0; at < fields.size();) {
        const size_t end = std::min(fields.find('\n', at), fields.size());
        const std::string line = fields.substr(at, end - at);
        const size_t equals = line.find('=');
        request.params.emplace(line.substr(0, equals),
                               equals == std::string::npos ? "" : line.substr(equals + 1));
        at = end + 1;
    }
    // A logout would end the one session; the fuzzer keeps it.
    if (request.path == "/logout") return 0;
    kivweb::Response response = fixture.app->Handle(request);
    if (response.status < 200 || response.status > 599) std::abort();
    // The transcript reader, on the same bytes.
    kivweb::WorkerRun run;
    kivweb::ParseTranscript(fields, run);
    (void)kivweb::Cp1252ToUtf8(fields);
    return 0;
}
