// A small engine for tests: its own temporary assets folder, the platform's components and
// a probe component that records the hooks it receives.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "platform/headless/headless_app.h"

namespace curbside::test {

// A folder under the system's temp folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::filesystem::path& relative, std::string_view text) const;

  private:
    std::filesystem::path path_;
};

// Where probes write what happened to them, in order.
struct Journal {
    std::vector<std::string> events;
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// Writes "<label>:<hook>" for each hook; on creation it may copy a template.
class Probe : public Component {
  public:
    std::string label;
    TemplateRef spawn_on_create;
    int pings = 0;

    void Ping();
    void PingLater();
    void Deactivate();
    Sequence count_every(double seconds);

  protected:
    void on_create() override;
    void on_enable() override;
    void on_start() override;
    void on_update() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    void note(const char* hook);
};

class TestEngine {
  public:
    TestEngine();
    ~TestEngine();

    Engine& engine() { return *engine_; }
    SceneGraph& scene() { return engine_->scene(); }
    Journal& journal() { return journal_; }
    const std::filesystem::path& assets() const { return dir_.path(); }

    void write_template(std::string_view path, std::string_view json_text);
    // Adds a scene file and registers its name (and aliases).
    void write_scene(std::string_view name, std::string_view json_text,
                     const std::vector<std::string>& aliases = {});
    // Loads inline scene data at once; fails the test on a parse error.
    void load_inline(std::string_view json_text);
    std::string load_error(std::string_view json_text);

    void frames(long count) { app_.run_frames(count); }
    void seconds(double game_seconds);

  private:
    void write_registry();

    TempDir dir_;
    Journal journal_;
    std::unique_ptr<Engine> engine_;
    HeadlessApp app_;
    std::vector<std::pair<std::string, std::vector<std::string>>> scenes_;
};

}  // namespace curbside::test
