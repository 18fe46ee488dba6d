#include "protocol/Header.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <string_view>

namespace {

// The start-up command frame builds a header during static initialisation,
// possibly before the std::string constants below exist; the constructors
// therefore take the defaults from these constant-initialised literals.
constexpr char receiverStatusDefault[] = "All";
constexpr char dataTransformationDefault[] = "NET";
constexpr char directionDefault[] = "";
constexpr char senderDefault[] = "";
constexpr unsigned long long frameNumberDefault = 1;

// An empty numeric element reads as 0; a leading '-' wraps modulo 2^64.
unsigned long long numericElement(std::string_view piece)
{
    if (piece.empty())
        return 0;
    return boost::lexical_cast<unsigned long long>(piece.data(), piece.size());
}

} // namespace

const char Header::separator = 0x1D;
const unsigned long long Header::defaultFrameNumber = frameNumberDefault;
const unsigned long long Header::defaultMaxFrameNumber = frameNumberDefault;
const std::string Header::defaultRecriverStatus = receiverStatusDefault;
const std::string Header::defaultDataTransformation = dataTransformationDefault;
const std::string Header::defaultDirection = directionDefault;
const std::string Header::defaultSender = senderDefault;
// Constant-initialised, so a header built during static initialisation can already draw from it;
// the first one gets ID 0.
std::atomic<unsigned long long> Header::nextFrameNumber{0};

// The post-increment is a single atomic step, so headers built on different threads get different
// IDs.
Header::Header()
    : frameID(nextFrameNumber++)
    , receiverStatus(receiverStatusDefault)
    , frameNumber(frameNumberDefault)
    , maxFrameNumber(frameNumberDefault)
    , dataTransformation(dataTransformationDefault)
    , direction(directionDefault)
    , sender(senderDefault)
{
}

// Leaves nextFrameNumber alone, so parsing replies uses up no command IDs. The defaults must be
// set first because deparseHeader assigns only the elements present in the text.
Header::Header(std::string text)
    : frameID(0)
    , receiverStatus(receiverStatusDefault)
    , frameNumber(frameNumberDefault)
    , maxFrameNumber(frameNumberDefault)
    , dataTransformation(dataTransformationDefault)
    , direction(directionDefault)
    , sender(senderDefault)
{
    deparseHeader(std::move(text));
}

std::string Header::toString() const
{
    const int last = lastNonDefaultElement();
    std::string text = boost::lexical_cast<std::string>(frameID);
    // Every command header is its ID alone.
    if (last == 0)
        return text;
    const std::string elements[] = {
        receiverStatus,
        boost::lexical_cast<std::string>(frameNumber),
        boost::lexical_cast<std::string>(maxFrameNumber),
        dataTransformation,
        direction,
        sender,
    };
    for (int i = 1; i <= last; ++i) {
        text += separator;
        text += elements[i - 1];
    }
    return text;
}

// Tests from the last element backwards, so the first difference found is the highest position to
// render. It compares with the std::string constants and so, unlike the constructors, needs them
// initialised.
int Header::lastNonDefaultElement() const
{
    if (sender != defaultSender)
        return 6;
    if (direction != defaultDirection)
        return 5;
    if (dataTransformation != defaultDataTransformation)
        return 4;
    if (maxFrameNumber != defaultMaxFrameNumber)
        return 3;
    if (frameNumber != defaultFrameNumber)
        return 2;
    if (receiverStatus != defaultRecriverStatus)
        return 1;
    return 0;
}

// Walks the pieces between separators where they lie; adjacent separators
// give empty pieces, and an empty text one empty piece.
void Header::deparseHeader(std::string text)
{
    const std::string_view all(text);
    std::size_t start = 0;
    for (int i = 0; i < 7 && start <= all.size(); ++i) {
        const std::size_t end = std::min(all.find(separator, start), all.size());
        const std::string_view piece = all.substr(start, end - start);
        start = end + 1;
        switch (i) {
        case 0:
            frameID = numericElement(piece);
            break;
        case 1:
            receiverStatus = std::string(piece);
            break;
        case 2:
            frameNumber = numericElement(piece);
            break;
        case 3:
            maxFrameNumber = numericElement(piece);
            break;
        case 4:
            dataTransformation = std::string(piece);
            break;
        case 5:
            direction = std::string(piece);
            break;
        case 6:
            sender = std::string(piece);
            break;
        }
    }
}
