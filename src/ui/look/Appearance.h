#pragma once

// What the whole program looks like beyond its forms: the fonts it carries, its style and its
// scaling on high-density screens. The editor and the programs that picture it or test its look
// use the same two steps.
class Appearance
{
public:
    // Scales the windows with the screen and uses the sharper variants of the images there;
    // call before the QApplication exists.
    static void prepareApplication();
    // Resources, fonts and style; call once the QApplication exists, before any window.
    static void install();

    // Of the text that no role font is given (table cells, lists, dialog labels), in points.
    static constexpr int defaultPointSize = 9;
};
