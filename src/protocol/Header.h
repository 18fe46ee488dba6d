#pragma once

#include <atomic>
#include <string>

// The frame header: the frame ID that pairs a reply with its command, then six
// elements that only ever travel with their defaults. Trailing elements that
// hold their defaults are not rendered, so a command header is its ID alone.
class Header
{
public:
    static const char separator;
    static const unsigned long long defaultFrameNumber;
    static const unsigned long long defaultMaxFrameNumber;
    static const std::string defaultRecriverStatus;
    static const std::string defaultDataTransformation;
    static const std::string defaultDirection;
    static const std::string defaultSender;
    // The ID the next command header takes. Process-wide, never reset.
    static std::atomic<unsigned long long> nextFrameNumber;

    // A command header: takes the next frame ID.
    Header();
    // A received header: frame ID 0 and defaults, then the text's elements.
    // Throws boost::bad_lexical_cast on a malformed numeric element.
    explicit Header(std::string text);
    virtual ~Header() = default;

    std::string toString() const;
    int lastNonDefaultElement() const;
    void deparseHeader(std::string text);

    unsigned long long frameID;
    std::string receiverStatus;
    unsigned long long frameNumber;
    unsigned long long maxFrameNumber;
    std::string dataTransformation;
    std::string direction;
    std::string sender;
};
