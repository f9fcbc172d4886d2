/*
 * Turns a JSON pointer or a byte offset into a line and column. positionOf splits the pointer into
 * tokens and lets a Walker step into one nested value per token, moving its index i through the
 * raw text; positionOfOffset then counts newlines up to that index. The Walker checks little, so
 * the text must have parsed as valid JSON beforehand.
 */
#include "engine/scene/json_lines.h"

#include <string>
#include <vector>

namespace gorvo {

namespace {

struct Walker {
    std::string_view s;
    std::size_t i = 0;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Expects i on the opening quote and leaves it just past the closing one.
    std::string readString() {
        std::string out;
        ++i; // opening quote
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) {
                char e = s[i + 1];
                if (e == 'u') {
                    // Keys with escapes are rare in our files; keep the escape as text.
                    out += s.substr(i, 6);
                    i += 6;
                    continue;
                }
                // An escaped quote, backslash or slash stands for itself.
                out += e == 'n'   ? '\n'
                       : e == 't' ? '\t'
                       : e == 'r' ? '\r'
                       : e == 'b' ? '\b'
                       : e == 'f' ? '\f'
                                  : e;
                i += 2;
                continue;
            }
            out += s[i++];
        }
        ++i; // closing quote
        return out;
    }
    void skipValue() {
        ws();
        if (i >= s.size()) return;
        char c = s[i];
        if (c == '"') {
            readString();
        } else if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++i;
            ws();
            // An empty container has to end here, since the loop below begins by reading a key or
            // a value.
            if (i < s.size() && s[i] == close) {
                ++i;
                return;
            }
            while (i < s.size()) {
                ws();
                if (close == '}') {
                    readString();
                    ws();
                    ++i; // colon
                }
                skipValue();
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                ++i; // the closing bracket
                return;
            }
        } else {
            // A number, true, false or null runs up to the next separator, which is left for the
            // caller.
            while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n' &&
                   s[i] != '\r' && s[i] != '\t')
                ++i;
        }
    }
    // Moves to the value `token` inside the object or array at i; false when absent.
    bool enter(const std::string& token) {
        ws();
        if (i >= s.size()) return false;
        if (s[i] == '{') {
            ++i;
            while (i < s.size()) {
                ws();
                if (s[i] == '}') return false;
                std::string key = readString();
                ws();
                ++i; // colon
                ws();
                // i already stands on the value here, so the next enter or the final position
                // starts from it.
                if (key == token) return true;
                skipValue();
                ws();
                if (i < s.size() && s[i] == ',') ++i;
            }
            return false;
        }
        if (s[i] == '[') {
            std::size_t want = 0;
            try {
                want = std::stoul(token);
            } catch (...) {
                return false;
            }
            ++i;
            // For the token "2" the values 0 and 1 are skipped and i stops on the third.
            for (std::size_t k = 0; i < s.size(); ++k) {
                ws();
                if (s[i] == ']') return false;
                if (k == want) return true;
                skipValue();
                ws();
                if (i < s.size() && s[i] == ',') ++i;
            }
        }
        return false;
    }
};

// The pointer /objects/2/name gives "objects", "2" and "name"; the empty root pointer gives no
// tokens, so positionOf stays at the document's outermost value.
std::vector<std::string> tokens(const nlohmann::json::json_pointer& p) {
    std::vector<std::string> out;
    std::string str = p.to_string();
    std::size_t pos = 0;
    while (pos < str.size()) {
        std::size_t next = str.find('/', pos + 1);
        std::string t = str.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        // Unescape ~1 and ~0 as the pointer syntax asks.
        for (std::size_t k; (k = t.find("~1")) != std::string::npos;) t.replace(k, 2, "/");
        // This comes after ~1, so that "~01" ends as "~1" and not as a slash.
        for (std::size_t k; (k = t.find("~0")) != std::string::npos;) t.replace(k, 2, "~");
        out.push_back(t);
        if (next == std::string::npos) break;
        pos = next;
    }
    return out;
}

} // namespace

TextPosition positionOfOffset(std::string_view text, std::size_t offset) {
    TextPosition p{1, 1};
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

TextPosition positionOf(std::string_view text, const nlohmann::json::json_pointer& pointer) {
    Walker w{text};
    // When a key is absent, i rests on the closing brace of the object searched.
    for (const std::string& t : tokens(pointer))
        if (!w.enter(t)) break; // the nearest enclosing value is still a useful place
    w.ws();
    return positionOfOffset(text, w.i);
}

} // namespace gorvo
