/*
 * Converts a header to its text form and back: the frame ID, then up to six elements joined by the
 * separator. A default-constructed header draws its ID from the shared counter, while one built
 * from text starts from the defaults and lets deparseHeader overwrite them. Rendering stops at the
 * element lastNonDefaultElement reports, so trailing elements left out of the text come back as
 * defaults in a header built from it.
 */
#include "protocol/Header.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <vector>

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
unsigned long long numericElement(const std::string &piece)
{
    if (piece.empty())
        return 0;
    return boost::lexical_cast<unsigned long long>(piece);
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
    const std::string elements[] = {
        receiverStatus,
        boost::lexical_cast<std::string>(frameNumber),
        boost::lexical_cast<std::string>(maxFrameNumber),
        dataTransformation,
        direction,
        sender,
    };
    // Elements are known by position alone, so defaults ahead of the last changed one must be
    // written too. With ID 7 and only the direction set to X, last is 5 and the pieces are 7, All,
    // 1, 1, NET, X.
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

void Header::deparseHeader(std::string text)
{
    std::vector<std::string> pieces;
    // Adjacent separators are not merged, so an empty piece keeps its position: the pieces 5,
    // empty, 3 give ID 5, an empty receiver status and frame number 3.
    boost::split(pieces, text, boost::is_any_of(std::string(1, separator)));
    // Pieces after the seventh are ignored, and elements without a piece keep the value they had.
    for (std::size_t i = 0; i < pieces.size() && i < 7; ++i) {
        const std::string &piece = pieces[i];
        switch (i) {
        case 0:
            frameID = numericElement(piece);
            break;
        case 1:
            receiverStatus = piece;
            break;
        case 2:
            frameNumber = numericElement(piece);
            break;
        case 3:
            maxFrameNumber = numericElement(piece);
            break;
        case 4:
            dataTransformation = piece;
            break;
        case 5:
            direction = piece;
            break;
        case 6:
            sender = piece;
            break;
        }
    }
}
