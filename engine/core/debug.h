#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/format.h"

namespace engine {

class Object;

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;  // as logged, rich-text tags included
    const Object* context = nullptr;
};

// The log. Messages go to every sink (the runner's console, a test's capture) and raise the
// log-received notice that in-game log panels listen to.
class Debug {
public:
    static void Log(std::string_view message, const Object* context = nullptr);
    static void LogWarning(std::string_view message, const Object* context = nullptr);
    static void LogError(std::string_view message, const Object* context = nullptr);
    static void LogException(const std::exception& error, const Object* context = nullptr);
    static void Write(LogType type, std::string_view message, const Object* context = nullptr);
    // A message written from pieces, for lines logged often (a hit): the pieces go straight into
    // the log's own reused text, with no string made on the way.
    static void Log(std::initializer_list<std::string_view> pieces,
                    const Object* context = nullptr);

    // Composite formatting ("{0}", "{1:F2}") of the arguments, then Log.
    template <class... A>
    static void LogFormat(std::string_view composite, const A&... args) {
        Log(Format(composite, args...));
    }
    template <class... A>
    static void LogWarningFormat(std::string_view composite, const A&... args) {
        LogWarning(Format(composite, args...));
    }
    template <class... A>
    static void LogErrorFormat(std::string_view composite, const A&... args) {
        LogError(Format(composite, args...));
    }

    using Sink = std::function<void(const LogEntry&)>;
    static SubscriptionId AddSink(Sink sink);
    static void RemoveSink(SubscriptionId id);

    // (message, stack trace, type): raised for every message after the sinks.
    static Event<const std::string&, const std::string&, LogType>& LogMessageReceived();

    // Strips <color=..>, </color>, <b>, <i>, <size=..>, <material=..> and their closers.
    static std::string StripRichText(std::string_view message);

    // One piece of a rich-text message: plain text, or a tag such as <color=red> or </color>.
    struct RichTextPiece {
        std::string_view text;   // the plain text, or the tag's name
        std::string_view value;  // a tag's value ("red"; quotes removed), else empty
        bool isTag = false;
        bool closing = false;
    };
    // Calls `piece` for each piece of the message, in order.
    static void ParseRichText(std::string_view message,
                              const std::function<void(const RichTextPiece&)>& piece);
};

}  // namespace engine
