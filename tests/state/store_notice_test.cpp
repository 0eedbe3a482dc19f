// Notices about the progress file reach the player as a dialog: at the opening, on the first
// screen and over the scene loads after it, and when a save fails later in a session; and
// --store never takes over a file that is not the game's.
#include "frontend/store_notice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/ui.h"
#include "frontend/front_end_registry.h"
#include "state/faulty_vfs.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "support/run_process.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so two results can be compared byte for byte. A file that
// cannot be opened reads as an empty string, the same as an empty file.
std::string contents_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// sqlite3_open creates a database that does not exist yet, which lets one case below build its
// file from nothing. A failed ASSERT here returns from this helper, not from the test that called
// it.
void run_sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(StoreNoticeTest, ASaveThatFailsLaterIsShownOverEveryScreenUntilClosed) {
    TempDir folder;
    FaultyVfs vfs;
    ProgressStore::Opening opening = ProgressStore::open(folder.path() / "progress.db");
    ASSERT_EQ(opening.notice, "");
    TestEngine t;
    register_front_end_and_ads(t.engine().components());
    t.write_template(StoreNotices::kTemplate, contents_of(fs::path(CURBSIDE_ASSETS_DIR) /
                                                          "templates" / "store" / "notice.json"));
    // The engine gets a plain pointer while `opening` keeps the store. Locals go in reverse order,
    // so the engine is destroyed before the store, and the store before the vfs and the folder.
    t.engine().provide<ProgressStore>(opening.store.get());
    t.engine().subsystem<StoreNotices>();
    const char* scene = R"({"format": 1, "objects": [{"name": "Ground"}]})";
    t.load_inline(scene);
    t.frames(2);
    EXPECT_EQ(t.scene().find_named("StoreNotice"), nullptr) << "nothing to tell yet";

    FaultyVfs::disk_full = true;
    opening.store->write(keys::kEarning, 250);
    t.frames(1);
    Object* dialog = t.scene().find_named("StoreNotice");
    ASSERT_NE(dialog, nullptr);
    Object* message = t.scene().find_named("StoreNotice_message");
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->get<Text>()->text.find("could not be saved"), std::string::npos)
        << message->get<Text>()->text;
    // The flag is static and outlives this test's objects, so it has to be lowered again. The
    // scene load below then shows that the dialog stays even once the disk has room.
    FaultyVfs::disk_full = false;

    t.load_inline(scene);
    t.frames(1);
    // Looked up again, since the pointer found before the load may belong to an object that is
    // gone.
    dialog = t.scene().find_named("StoreNotice");
    ASSERT_NE(dialog, nullptr) << "the dialog stays up over a scene load";
    dialog->get<StoreNoticeDialog>()->Close();
    t.frames(2);
    EXPECT_EQ(t.scene().find_named("StoreNotice"), nullptr);
}

// Runs the game from its first screen on `store` with a script of player taps.
ProcessResult run_game_on(const TempDir& folder, const fs::path& store) {
    // The first prints catch the splash screen with the notice text. Forty frames later the main
    // menu should be up with the notice still active, and the tap on OK turns `active` from true
    // to false.
    folder.write("session.script",
                 "frames 2\n"
                 "print scene\n"
                 "print text StoreNotice_message\n"
                 "frames 40\n"
                 "print scene\n"
                 "print active StoreNotice\n"
                 "click StoreNotice_OK\n"
                 "print active StoreNotice\n"
                 "print store earning\n");
    return run_process(CURBSIDE_GAME_BINARY,
                       {"--headless", "--script", (folder.path() / "session.script").string(),
                        "--store", store.string()});
}

TEST(StoreNoticeTest, TheFirstScreenSaysWhatBecameOfTheFile) {
    TempDir folder;
    fs::path store = folder.path() / "progress.db";
    {
        // The inner scope ends the store before run_sql opens the same file and before its bytes
        // are captured.
        ProgressStore::Opening opening = ProgressStore::open(store);
        opening.store->write(keys::kEarning, 700);
    }
    // A newer version's file: shown, and left exactly as it is.
    run_sql(store, "PRAGMA user_version = 5");
    // Taken after the version change, because setting user_version itself rewrites part of the
    // file.
    std::string before = contents_of(store);
    ProcessResult r = run_game_on(folder, store);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("scene splash\ntext StoreNotice_message = Your progress file"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("newer version"), std::string::npos) << r.out;
    // The expected lines are matched as one block, so their order counts too: 700 is still
    // readable from the newer file after the notice is closed.
    EXPECT_NE(r.out.find("scene MainMenu\nactive StoreNotice = true\nactive StoreNotice = false\n"
                         "store earning = 700\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("newer version"), std::string::npos) << "the log line stays: " << r.err;
    EXPECT_TRUE(contents_of(store) == before) << "not a byte of it changed";
}

TEST(StoreNoticeTest, StoreRefusesAFileThatIsNotTheGames) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Each maker must leave a file at the given path. The empty one matters because SQLite itself
    // accepts a zero-length file as a new, empty database.
    const Case cases[] = {
        {"a text file", [](const fs::path& f) { std::ofstream(f) << "my notes\n"; }},
        {"an empty file", [](const fs::path& f) { std::ofstream{f}; }},
        {"another program's database",
         [](const fs::path& f) { run_sql(f, "CREATE TABLE mail(id INTEGER PRIMARY KEY, body)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        fs::path file = folder.path() / "notes.db";
        c.make(file);
        std::string before = contents_of(file);
        ProcessResult r = run_game_on(folder, file);
        EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("is not a Curbside progress file"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "the game did not run";
        EXPECT_TRUE(contents_of(file) == before);
        // run_game_on puts its script in this same folder, so that name is left out. Only notes.db
        // should remain, giving 1; a renamed copy or an SQLite side file would raise the count.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            files += entry.path().filename() != "session.script" ? 1 : 0;
        }
        EXPECT_EQ(files, 1u) << "nothing moved, nothing made beside it";
    }
}

}  // namespace
}  // namespace curbside::test
