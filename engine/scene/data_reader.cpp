/*
 * Turns data files into JSON and reports what is wrong with them as DataErrors naming the file.
 * ParseJson and ReadJsonFile share one path, which checks the nesting before the parser runs. A
 * DataReader then adds the current entry and field to its messages, and turns names into objects
 * through its Content, which may load a template or index the assets on the spot.
 */
#include "engine/scene/data_reader.h"

#include <fstream>
#include <sstream>

#include "engine/scene/assets.h"
#include "engine/scene/content.h"

namespace engine {

namespace {

// The parser builds without recursing, but copying, comparing or printing a value recurses once
// per level; refusing deep documents before they are parsed keeps every later step bounded. The
// depth is counted in a pass of its own: the parser's callback would do it too, but it searches
// the enclosing list at the end of every value it hands over, which makes long lists quadratic.
void CheckDepth(std::string_view text, const std::string& file) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so the \" in "a\"[b" doesn't end the string and the
                // bracket after it isn't counted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before the comparison, so a document of exactly kMaxDocumentDepth levels
            // still passes.
            if (++depth > LoadContext::kMaxDocumentDepth)
                throw DataError(file + ": nested deeper than " +
                                std::to_string(LoadContext::kMaxDocumentDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // Stray closing brackets may take the count below zero; the parser refuses such text
            // afterwards.
            --depth;
        }
    }
}

nlohmann::json Parse(std::string_view text, const std::string& file) {
    CheckDepth(text, file);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers too large for a double (out_of_range) alike.
        throw DataError(file + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace

nlohmann::json ParseJson(std::string_view text, const std::string& file) {
    return Parse(text, file);
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": can't be read");
    std::ostringstream text;
    // An empty file leaves the text empty, which Parse then refuses as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) throw DataError(file.string() + ": can't be read");
    return Parse(text.view(), file.string());
}

void DataReader::Fail(std::string_view what) const {
    std::string message = file_;
    if (!entry_.empty()) message += ": " + entry_;
    // The field follows an entry after a comma, or the file after a colon: "a.json: entry 3, field
    // 'x': ..." but "a.json: field 'x': ...".
    if (!field_.empty()) message += (entry_.empty() ? ": field '" : ", field '") + field_ + "'";
    message += ": ";
    message += what;
    throw DataError(message);
}

Object* DataReader::Resolve(const nlohmann::json& reference, RefKind kind, std::type_index wanted,
                            bool (*accepts)(Object*)) {
    if (reference.is_null()) return nullptr;
    std::string name;
    // For a plain name the wanted kind decides where to look; the object forms say it themselves
    // and override this.
    bool isTemplate = kind == RefKind::GameObject || kind == RefKind::Component;
    if (reference.is_string()) {
        name = reference.get<std::string>();
    } else if (reference.is_object() && reference.size() == 1 &&
               (reference.contains("asset") || reference.contains("template"))) {
        isTemplate = reference.contains("template");
        const nlohmann::json& value = isTemplate ? reference["template"] : reference["asset"];
        if (!value.is_string()) detail::FailKind(*this, value, "a name");
        name = value.get<std::string>();
    } else {
        detail::FailKind(*this, reference,
                         "a name, {\"asset\": name}, {\"template\": name} or null");
    }
    if (name.empty()) return nullptr;
    // Comes after the null and empty cases, so those are accepted even by a reader without a
    // Content.
    if (!content_) Fail("references by name can't be resolved in this file");
    if (isTemplate) {
        GameObject* proto = content_->FindTemplate(name);
        if (!proto)
            Fail("unknown template \"" + name + "\" (" + content_->TemplateSearch(name) + ")");
        if (kind == RefKind::Component) {
            for (const auto& c : proto->Components()) {
                // The first live component that fits is taken, and it belongs to the template's
                // shared prototype, not to a copy.
                if (c->Alive() && accepts(c.get())) return c.get();
            }
            Fail("template \"" + name + "\" has no component of the wanted type");
        }
        if (!accepts(proto)) Fail("template \"" + name + "\" is not of the wanted kind");
        return proto;
    }
    Asset* asset = content_->FindAsset(name, wanted);
    // FindAsset compares types exactly, so a derived asset is missed at first. This second search
    // takes any asset of the name and leaves the decision to accepts.
    if (!asset) asset = content_->FindAsset(name, typeid(Asset));
    if (!asset || !accepts(asset)) Fail("no asset \"" + name + "\" of the wanted kind");
    return asset;
}

void DataReader::Bind(PersistentCall&, const nlohmann::json&) {
    Fail("listeners can only be bound in scenes and templates");
}

}  // namespace engine
