#pragma once
// Reading an animation controller's JSON, shared by its files: controller.cpp (the controller,
// its parameters, the common value checks), controller_clips.cpp (clips: their curves and
// events, and the clip files states name) and controller_layers.cpp (layers: their states and transitions).
#include "engine/anim/controller.h"

#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo::anim_json {

using Json = nlohmann::json;

std::string inQuotes(std::string_view s);

class Parser {
public:
    Parser(AnimatorController& c, std::string root) : c_(c), assetsRoot_(std::move(root)) {}

    std::vector<std::string> errors;

    void controller(const Json& j);

private:
    void err(const std::string& where, const std::string& message);
    void keys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed);
    bool number(const Json& j, const char* key, const std::string& where, float& out);
    bool boolean(const Json& j, const char* key, const std::string& where, bool& out);
    bool text(const Json& j, const char* key, const std::string& where, std::string& out);
    void parameters(const Json& j);
    // Clips
    int binding(const std::string& path, const std::string& property, const std::string& where);
    bool keyValue(const Json& v, const BindingDef& b, float* out);
    void curve(const Json& j, const std::string& where, ClipDef& clip);
    void event(const Json& j, const std::string& where, ClipDef& clip);
    void clip(const Json& j, const std::string& where, ClipDef& clip);
    int clipByName(const std::string& name, const std::string& where);
    // Layers
    int floatParam(const Json& j, const std::string& where, float& scale);
    void rootMotion(const Json& j, const std::string& where, StateDef& s);
    void state(const Json& j, const std::string& where, LayerDef& layer);
    void condition(const Json& j, const std::string& where, TransitionDef& t);
    void transition(const Json& j, const std::string& where, LayerDef& layer);
    void layer(const Json& j, const std::string& where);

    AnimatorController& c_;
    std::string assetsRoot_;
    std::map<std::string, int> clipIndex_;
};

} // namespace gorvo::anim_json
