/*
 * Writes each logged line into a reusable entry, then passes it to the sinks and after them to the
 * log-received listeners. Both lists are function-local statics, built on first use, so they exist
 * whenever the first line is logged. A sink may log in turn, because each nesting level on a
 * thread gets its own entry. Rich text is split separately by one parser, which StripRichText
 * reuses.
 */
#include "engine/core/debug.h"

#include <algorithm>

namespace engine {

namespace {

Event<const LogEntry&>& Sinks() {
    static Event<const LogEntry&> sinks;
    return sinks;
}

// The entries messages are written into, one per nesting level (a sink or listener may log in
// turn), kept with their room so that logging a line allocates only when it is the longest yet.
class EntryLease {
public:
    // The slot is picked with the depth before it is raised, so the outermost message uses
    // kept_[0]. From the fifth level on, own_ serves instead, at the cost of filling a fresh
    // string.
    EntryLease() : entry_(depth_ < kKept ? kept_[depth_] : own_) { ++depth_; }
    ~EntryLease() { --depth_; }
    EntryLease(const EntryLease&) = delete;
    EntryLease& operator=(const EntryLease&) = delete;
    LogEntry& entry() { return entry_; }

private:
    static constexpr int kKept = 4;
    static thread_local inline int depth_ = 0;
    static thread_local inline LogEntry kept_[kKept];
    LogEntry own_;
    LogEntry& entry_;
};

// The message is handed out by reference to text that a later line on this thread overwrites, so a
// receiver that keeps it must copy it.
void Deliver(LogEntry& entry) {
    Sinks().Invoke(entry);
    static const std::string noTrace;
    Debug::LogMessageReceived().Invoke(entry.message, noTrace, entry.type);
}

}  // namespace

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    EntryLease lease;
    LogEntry& entry = lease.entry();
    entry.type = type;
    entry.message.assign(message);
    entry.context = context;
    Deliver(entry);
}

void Debug::Log(std::initializer_list<std::string_view> pieces, const Object* context) {
    EntryLease lease;
    LogEntry& entry = lease.entry();
    entry.type = LogType::Log;
    entry.message.clear();
    for (std::string_view piece : pieces) entry.message += piece;
    entry.context = context;
    Deliver(entry);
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
        // No '>' follows, so no later tag can close either; the rest goes out as plain text below.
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
            // Stepping one character instead of past the '>' lets a tag inside be found: in "<<b>"
            // the first '<' stays text and the b tag is still read.
            ++i;
            continue;
        }
        // Text gathered since the last tag goes out first to keep the pieces in order; the views
        // point into message and last only as long as it does.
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
