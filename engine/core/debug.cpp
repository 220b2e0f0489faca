#include "engine/core/debug.h"

#include <regex>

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

SubscriptionId Debug::AddSink(Sink sink) { return Sinks().Subscribe(std::move(sink)); }
void Debug::RemoveSink(SubscriptionId id) { Sinks().Unsubscribe(id); }

Event<const std::string&, const std::string&, LogType>& Debug::LogMessageReceived() {
    static Event<const std::string&, const std::string&, LogType> notice;
    return notice;
}

std::string Debug::StripRichText(std::string_view message) {
    static const std::regex tags(R"(</?(color|b|i|size|material)(=[^>]*)?>)");
    return std::regex_replace(std::string(message), tags, "");
}

}  // namespace engine
