/*
 * Fills a scene's fog and ambient values from its JSON settings and hands them out through
 * accessors. The values are read lazily: the accessors, the setter and afterLoad go through
 * ensure, which runs reload once, so whichever comes first does the reading. reload starts from
 * the defaults and lets the registry's readers overwrite them key by key, while a SettingsContext
 * names the current key in any complaint.
 */
#include "engine/render/render_settings.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

#include <set>

namespace gorvo {

namespace {

// Runs the registration during static initialisation; the variable exists only to make that call
// happen and is never read.
[[maybe_unused]] const bool moduleRegistered =
    registerSceneModule({"render settings", 800, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<RenderSettings>(s);
                         }});

// Collects the registry readers' complaints under the key being read.
class SettingsContext : public LoadContext {
public:
    SettingsContext(const Scene& scene, std::string key) : scene_(scene), key_(std::move(key)) {}
    void error(const std::string& message) override {
        logError("scene " + scene_.name() + ": settings." + key_ + ": " + message);
    }
    void at(std::string key) { key_ = std::move(key); }
    void resolveObject(const Json&, std::function<std::string(GameObject*)>) override {}
    void resolveTemplate(const Json&, std::function<void(GameObject*)>) override {}
    std::shared_ptr<void> loadAsset(const std::string&, const std::string&) override { return nullptr; }

private:
    const Scene& scene_;
    std::string key_;
};

// Only reports unknown keys, so the known ones beside them are still read. It leaves ctx at
// `where`, which is why the callers name their own key again before reading a value.
void checkKeys(const Json& j, std::initializer_list<const char*> allowed, SettingsContext& ctx,
               const char* where) {
    std::set<std::string> ok(allowed.begin(), allowed.end());
    for (auto& [k, v] : j.items())
        if (!ok.count(k)) {
            ctx.at(where);
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "\"" : ", \"") + a + "\"";
            ctx.error("unknown key \"" + k + "\" (expected " + list + ")");
        }
}

// Reads through a double that starts at the current value, and writes `out` only on success, so a
// missing or refused number changes nothing.
void readFloat(const Json& j, const char* key, float& out, SettingsContext& ctx) {
    if (!j.contains(key)) return;
    ctx.at(std::string("fog.") + key);
    double d = out;
    if (detail::readFloat(j[key], ctx, d)) out = static_cast<float>(d);
}

} // namespace

FogSettings& RenderSettings::fog() {
    ensure();
    return fog_;
}

const Color& RenderSettings::ambientLight() {
    ensure();
    return ambient_;
}

// ensure must come first: otherwise a later first read would run reload and overwrite the colour
// set here.
void RenderSettings::setAmbientLight(Color c) {
    ensure();
    ambient_ = c;
}

void RenderSettings::afterLoad() {
    ensure();
}

void RenderSettings::ensure() {
    if (!loaded_) reload();
}

// Everything is reset before reading, so a key that has gone from the settings returns to its
// default.
void RenderSettings::reload() {
    loaded_ = true;
    fog_ = FogSettings{};
    ambient_ = Color{0.212f, 0.227f, 0.259f, 1};
    const Json& s = scene_.settings();
    SettingsContext ctx(scene_, "fog");
    if (s.contains("fog")) {
        const Json& f = s["fog"];
        if (!f.is_object()) {
            ctx.error(
                "expected an object {\"enabled\", \"mode\", \"color\", \"start\", \"end\", \"density\"}");
        } else {
            checkKeys(f, {"enabled", "mode", "color", "start", "end", "density"}, ctx, "fog");
            if (f.contains("enabled")) {
                ctx.at("fog.enabled");
                detail::readBool(f["enabled"], ctx, fog_.enabled);
            }
            if (f.contains("mode")) {
                static const EnumInfo modes =
                    enumNames<FogMode>({{"linear", FogMode::Linear},
                                        {"exponential", FogMode::Exponential},
                                        {"exponentialSquared", FogMode::ExponentialSquared}});
                ctx.at("fog.mode");
                int m = static_cast<int>(fog_.mode);
                if (detail::readEnum(f["mode"], ctx, modes, m)) fog_.mode = static_cast<FogMode>(m);
            }
            if (f.contains("color")) {
                ctx.at("fog.color");
                detail::readColor(f["color"], ctx, fog_.color);
            }
            readFloat(f, "start", fog_.start, ctx);
            readFloat(f, "end", fog_.end, ctx);
            readFloat(f, "density", fog_.density, ctx);
        }
    }
    if (s.contains("ambient")) {
        const Json& a = s["ambient"];
        // An object holds the colour under "color"; anything else is taken as the bare colour, and
        // readColor judges whether it is one.
        if (a.is_object()) {
            checkKeys(a, {"color"}, ctx, "ambient");
            if (a.contains("color")) {
                ctx.at("ambient.color");
                detail::readColor(a["color"], ctx, ambient_);
            }
        } else {
            ctx.at("ambient");
            detail::readColor(a, ctx, ambient_);
        }
    }
}

} // namespace gorvo
