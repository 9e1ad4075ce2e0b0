#pragma once

#include <vector>

// What each guide step's dialogue shows of its row "levelyingdao_<guide>_<step>" of
// xml/yindao.xml: the shape of the line, its page and which of the cells "word", "word1"
// and "word2" fill its pieces (in that order; a cell left out is an empty piece). The
// guides show their lines through these forms and the data checks hold the text table to
// them: the cells a form shows carry the whole sentence, the others are empty.
class GuideForms {
public:
    enum Cell : unsigned { kWord = 1u, kWord1 = 2u, kWord2 = 4u };
    enum class Shape {
        Line,   // one plain piece
        Pair,   // two pieces on page 4, the second highlighted
        Triple, // three pieces, the middle one highlighted
        Figure, // three pieces after page 6's figure plays the movement
        Art,    // no words: the page's own art and speaker carry it
    };
    struct Form {
        int guide;
        int step;
        Shape shape;
        unsigned cells;
        int page;
        const char* movement; // the figure's; "" for the other shapes
    };

    GuideForms() = delete;

    // Every row a step shows, by guide and step.
    static const std::vector<Form>& all();
    // The form of that row; null when no step shows it.
    static const Form* find(int guide, int step);
};
