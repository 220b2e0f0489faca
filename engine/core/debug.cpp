#include "engine/core/debug.h"

#include <algorithm>

namespace engine {

namespace {

Event<const LogEntry&>& Sinks() {
    static Event<const LogEntry&> sinks;
    return sinks;
}

}  // namespace

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    LogEntry entry{type, std::string(message), context};
    Sinks().Invoke(entry);
    static const std::string noTrace;
    LogMessageReceived().Invoke(entry.message, noTrace, type);
}

void Debug::Log(std::string_view message, const Object* context) {
    Write(LogType::Log, message, context);
}
void Debug::LogWarning(std::string_view message, const Object* context) {
    Write(LogType::Warning, message, context);
}
void Debug::LogError(std::string_view message, const Object* context) {
    Write(LogType::Error, message, context);
}
void Debug::LogException(const std::exception& error, const Object* context) {
    Write(LogType::Exception, error.what(), context);
}

SubscriptionId Debug::AddSink(Sink sink) {
    return Sinks().Subscribe(std::move(sink));
}
void Debug::RemoveSink(SubscriptionId id) {
    Sinks().Unsubscribe(id);
}

Event<const std::string&, const std::string&, LogType>& Debug::LogMessageReceived() {
    static Event<const std::string&, const std::string&, LogType> notice;
    return notice;
}

void Debug::ParseRichText(std::string_view message,
                          const std::function<void(const RichTextPiece&)>& piece) {
    static constexpr std::string_view kTags[] = {"color", "b", "i", "size", "material"};
    std::size_t textStart = 0;
    std::size_t i = 0;
    while (i < message.size()) {
        if (message[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t end = message.find('>', i);
        if (end == std::string_view::npos) break;
        std::string_view inside = message.substr(i + 1, end - i - 1);
        const bool closing = !inside.empty() && inside.front() == '/';
        if (closing) inside.remove_prefix(1);
        const std::size_t eq = inside.find('=');
        const std::string_view name = inside.substr(0, eq);
        std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : inside.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const bool known = std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
        if (!known || inside.find('<') != std::string_view::npos || (closing && !value.empty())) {
            ++i;
            continue;
        }
        if (i > textStart) piece({message.substr(textStart, i - textStart), {}, false, false});
        piece({name, value, true, closing});
        i = end + 1;
        textStart = i;
    }
    if (textStart < message.size()) piece({message.substr(textStart), {}, false, false});
}

std::string Debug::StripRichText(std::string_view message) {
    std::string text;
    text.reserve(message.size());
    ParseRichText(message, [&text](const RichTextPiece& p) {
        if (!p.isTag) text += p.text;
    });
    return text;
}

}  // namespace engine
