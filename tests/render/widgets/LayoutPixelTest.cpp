/*
 * Renders scenes of Layout panels and compares pixels read back from the surface with worked-out
 * colours, a golden image or a second rendering of the same shape. The fixture's helpers place a
 * panel by its bottom-left corner and can flood it with a much larger colour block, so a clip edge
 * shows up as a change of colour between neighbouring pixels. Many clipping tests also check what
 * is left after the frame: the stencil state equals the one read beforehand, the current stencil
 * layer is back at -1 and the scissor test is off. State left behind would clip whatever is drawn
 * next.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Color4B.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/StencilClipper.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutManager.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/render/widgets/WidgetRenderTest.h"
#include "tests/support/StencilState.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::LayerColor;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;

using testsupport::StencilState;

// Counts the layout passes that found something to do.
class CountingLayout : public Layout {
public:
    // Layout::create would build a plain Layout, whose passes are not counted.
    static CountingLayout* create() { return engine::createAutoreleased<CountingLayout>(); }
    engine::ui::LayoutManager* createLayoutManager() override
    {
        // The layout asks for a manager when it carries out a pass, so counting here and then
        // handing on to the base leaves the result of the layout unchanged.
        ++passes;
        return Layout::createLayoutManager();
    }
    int passes = 0;
};

// Positions are in the parent's coordinates with y growing upwards: a panel at (50, 50) of size
// 100 x 100 in the scene covers pixels 50 to 149 both ways.
class LayoutPixelTest : public widgetrender::WidgetRenderTest {
protected:
    // The returned pointer is borrowed; the parent's reference keeps the panel alive.
    static Layout* panel(Node* parent, float x, float y, float width, float height)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setPosition(Vec2(x, y));
        parent->addChild(layout);
        return layout;
    }

    // The order of the two clipping calls is not essential: the last test changes the type while
    // clipping is on.
    static Layout* clippingPanel(Node* parent, float x, float y, float width, float height, Layout::ClippingType type)
    {
        Layout* layout = panel(parent, x, y, width, height);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }

    // A colour block far larger than any panel, centred on the parent's origin.
    static LayerColor* flood(Node* parent, const Color4B& colour, int z = 0)
    {
        // In the parent's coordinates the block spans -500 to 500, so it covers a panel that
        // starts at the origin and is less than 500 points wide and high.
        LayerColor* layer = LayerColor::create(colour, 1000, 1000);
        layer->setPosition(Vec2(-500, -500));
        parent->addChild(layer, z);
        return layer;
    }
};

TEST_F(LayoutPixelTest, SolidAndGradientBackgroundsFillThePanel)
{
    Layout* solid = panel(scene, 50, 50, 100, 100);
    solid->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    solid->setBackGroundColor(Color3B(200, 40, 0));
    Layout* faded = panel(scene, 200, 50, 100, 100);
    // Here the colour is set before the type, in the other panels after it; both orders have to
    // work.
    faded->setBackGroundColor(Color3B(0, 0, 200));
    faded->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // Over the black background this gives a blue of 200 * 128 / 255, about 100.
    faded->setBackGroundColorOpacity(128);
    Layout* gradient = panel(scene, 350, 50, 100, 100);
    gradient->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    gradient->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    Layout* sideways = panel(scene, 500, 50, 100, 100);
    sideways->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    sideways->setBackGroundColor(Color3B(0, 255, 0), Color3B(0, 0, 0));
    sideways->setBackGroundColorVector(Vec2(1, 0));
    renderScene();
    // Gradients are sampled at pixel centres: y = 149 lies half a point below the top of a
    // 100-point panel, so red is 255 * 0.995, about 254, and blue 255 * 0.005, about 1.
    expectPixels({
        {100, 100, 200, 40, 0},
        {49, 100, 0, 0, 0},
        {151, 100, 0, 0, 0},
        {100, 151, 0, 0, 0},
        {250, 100, 0, 0, 100},
        // The start colour at the top, the end colour at the bottom.
        {400, 149, 254, 0, 1},
        {400, 50, 1, 0, 254},
        {400, 100, 128, 0, 127},
        // Along +x: from the start on the left to the end on the right.
        {500, 100, 0, 254, 0},
        {599, 100, 0, 1, 0},
    });

    // The panel's size is followed.
    solid->setContentSize(Size(20, 20));
    // The solid colour is kept apart from the two gradient colours. This panel was never given
    // one, so it turns white and not red or blue.
    gradient->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    renderScene();
    // The solid panel now covers 50-70, so (100, 100), which it filled before, is background.
    expectPixels({{60, 60, 200, 40, 0}, {100, 100, 0, 0, 0}, {400, 149, 255, 255, 255}});
}

TEST_F(LayoutPixelTest, BackgroundImageIsCentredOrStretchedByItsNineSlices)
{
    // A 30 x 30 image: a 10-pixel blue border round a yellow centre.
    writePng("panel.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) {
        const bool centre = x >= 10 && x < 20 && y >= 10 && y < 20;
        return centre ? std::array<uint8_t, 4>{255, 255, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
    }));
    Layout* plain = panel(scene, 50, 50, 200, 100);
    // The 30-point image is centred on (150, 100) and spans x 135-165: 137 is its blue border and
    // 133 is already outside it.
    plain->setBackGroundImage("panel.png");
    Layout* sliced = panel(scene, 300, 50, 200, 100);
    sliced->setBackGroundImageScale9Enabled(true);
    sliced->setBackGroundImage("panel.png");
    // Nine-slice goes on before the image is loaded and the insets come after it; the slices have
    // to be right in that order too.
    sliced->setBackGroundImageCapInsets(Rect(10, 10, 10, 10));
    // The tint multiplies each channel: yellow (255, 255, 0) becomes red (255, 0, 0), while the
    // blue border stays blue.
    sliced->setBackGroundImageColor(Color3B(255, 0, 255));
    renderScene();
    EXPECT_TRUE(plain->getBackGroundImageTextureSize().equals(Size(30, 30)));
    expectPixels({
        // At its own size in the middle of the panel.
        {150, 100, 255, 255, 0},
        {137, 100, 0, 0, 255},
        {133, 100, 0, 0, 0},
        {60, 60, 0, 0, 0},
        // Stretched: the border stays 10 wide, the centre fills the rest; tinted magenta.
        {305, 55, 0, 0, 255},
        {400, 100, 255, 0, 0},
        {495, 145, 0, 0, 255},
        {330, 100, 255, 0, 0},
    });

    // Switching nine-slice off keeps the image, now at its own size.
    sliced->setBackGroundImageScale9Enabled(false);
    renderScene();
    // Unstretched, the image spans x 385-415, so 320 is empty again. The red centre shows that the
    // tint outlives the switch.
    expectPixels({{400, 100, 255, 0, 0}, {320, 100, 0, 0, 0}});
}

// A screen of panels as a player sees it: a column of rows on a gradient, blocks placed
// around a centre block, a nine-slice panel clipping a turned block by stencil, and
// nested scissor panels, scaled as a pop-up growing in.
TEST_F(LayoutPixelTest, APanelScreenMatchesItsGolden)
{
    // A 30 x 30 panel image: a 6-pixel brown frame round a cream centre.
    writePng("frame.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) {
        const bool centre = x >= 6 && x < 24 && y >= 6 && y < 24;
        return centre ? std::array<uint8_t, 4>{250, 235, 200, 255} : std::array<uint8_t, 4>{120, 70, 30, 255};
    }));
    // Sets no position, because the parent's layout type places the block; the pointer is returned
    // so that the caller can adjust its layout parameter.
    const auto block = [](Node* parent, float width, float height, const Color3B& colour) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor(colour);
        parent->addChild(layout);
        return layout;
    };

    Layout* column = panel(scene, 30, 30, 260, 450);
    column->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    column->setBackGroundColor(Color3B(250, 170, 60), Color3B(120, 60, 20));
    column->setLayoutType(Layout::Type::VERTICAL);
    const Color3B rows[] = {Color3B(230, 80, 60), Color3B(90, 170, 80), Color3B(70, 120, 200), Color3B(240, 220, 90)};
    for (const Color3B& colour : rows) {
        Layout* row = block(column, 200, 80, colour);
        // The unchecked cast relies on the row holding a linear parameter. None is created here,
        // so the column has to be VERTICAL before its rows are added.
        auto* parameter = static_cast<engine::ui::LinearLayoutParameter*>(row->getLayoutParameter());
        parameter->setGravity(engine::ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
        // Each row takes 80 + 25 = 105 points, so the four use 420 of the column's 450.
        parameter->setMargin(engine::ui::Margin(0, 25, 0, 0));
    }

    using Align = engine::ui::RelativeLayoutParameter::RelativeAlign;
    Layout* around = panel(scene, 320, 30, 250, 450);
    around->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    around->setBackGroundColor(Color3B(40, 160, 160));
    around->setBackGroundColorOpacity(128);
    around->setLayoutType(Layout::Type::RELATIVE);
    // The block above the centre is listed before the centre block it refers to, so placement must
    // not depend on the named widget being added first.
    const struct {
        Align align;
        Color3B colour;
        const char* name;
    } blocks[] = {
        {Align::LOCATION_ABOVE_CENTER, Color3B(240, 240, 240), ""},
        {Align::CENTER_IN_PARENT, Color3B(200, 60, 120), "centre"},
        {Align::LOCATION_BELOW_CENTER, Color3B(240, 240, 240), ""},
        {Align::LOCATION_LEFT_OF_CENTER, Color3B(30, 30, 30), ""},
        {Align::LOCATION_RIGHT_OF_CENTER, Color3B(30, 30, 30), ""},
        {Align::PARENT_TOP_LEFT, Color3B(250, 200, 0), ""},
        {Align::PARENT_RIGHT_BOTTOM, Color3B(250, 200, 0), ""},
    };
    for (const auto& b : blocks) {
        const bool centre = std::string(b.name) == "centre";
        Layout* item = block(around, centre ? 80 : 40, centre ? 80 : 40, b.colour);
        // As with the rows above, the cast needs the parent's type, here RELATIVE, to be set
        // before the block is added.
        auto* parameter = static_cast<engine::ui::RelativeLayoutParameter*>(item->getLayoutParameter());
        parameter->setAlign(b.align);
        parameter->setRelativeName(b.name);
        // The centre block is the one the others are placed around, so it refers to no widget
        // itself.
        parameter->setRelativeToWidgetName(centre ? "" : "centre");
        parameter->setMargin(engine::ui::Margin(10, 10, 10, 10));
    }

    Layout* framed = clippingPanel(scene, 600, 270, 220, 210, Layout::ClippingType::STENCIL);
    framed->setBackGroundImageScale9Enabled(true);
    framed->setBackGroundImage("frame.png");
    // Leaves 6 pixels on each side of the 30-pixel image (6 + 18 + 6), which is the width of the
    // brown frame.
    framed->setBackGroundImageCapInsets(Rect(6, 6, 18, 18));
    LayerColor* turned = LayerColor::create(Color4B(60, 140, 220, 255), 260, 60);
    // At 260 points the block is wider than the 220-point panel and starts left of it, so once
    // turned it has to be cut at the panel's edges.
    turned->setPosition(Vec2(-20, 80));
    turned->setRotation(-30);
    framed->addChild(turned);

    Layout* popup = clippingPanel(scene, 600, 30, 220, 200, Layout::ClippingType::SCISSOR);
    popup->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    popup->setBackGroundColor(Color3B(90, 40, 140), Color3B(30, 10, 60));
    popup->setBackGroundColorVector(Vec2(1, -1));
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    // With the anchor now in the middle, the position moves to 600 + 110 and 30 + 100, which keeps
    // the panel where it was. Scaling then shrinks it evenly about its centre, to x 611-809 and y
    // 40-220.
    popup->setPosition(Vec2(710, 130));
    popup->setScale(0.9f);
    Layout* inner = clippingPanel(popup, 40, 40, 140, 120, Layout::ClippingType::SCISSOR);
    inner->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    inner->setBackGroundColor(Color3B(250, 250, 250));
    LayerColor* stripe = LayerColor::create(Color4B(230, 60, 60, 255), 400, 30);
    // In the inner panel's coordinates the stripe runs from -100 to 300 while the panel is 140
    // wide, so it is cut on both sides.
    stripe->setPosition(Vec2(-100, 45));
    inner->addChild(stripe);

    renderScene(25, 25, 35);
    expectMatchesGolden("widgets_layout_panels", 2);
}

TEST_F(LayoutPixelTest, AnyNumberOfChangesCauseOneLayoutPassAtTheNextVisit)
{
    CountingLayout* layout = CountingLayout::create();
    layout->setContentSize(Size(100, 400));
    layout->setLayoutType(Layout::Type::VERTICAL);
    scene->addChild(layout);
    renderScene();
    const int afterFirstFrame = layout->passes;
    // Setting the size and the type before the first frame leads to a single pass as well.
    EXPECT_EQ(afterFirstFrame, 1);

    std::vector<engine::ui::Widget*> rows;
    for (int i = 0; i < 10; ++i) {
        engine::ui::Widget* row = engine::ui::Widget::create();
        row->ignoreContentAdaptWithSize(false);
        row->setContentSize(Size(10, 30));
        // With the anchor at the bottom-left corner, a row's position is its lower edge, which the
        // heights checked below rely on.
        row->setAnchorPoint(Vec2::ZERO);
        layout->addChild(row);
        rows.push_back(row);
    }
    // Adding ten rows has only marked the layout as changed; the pass itself waits for the next
    // frame.
    EXPECT_EQ(layout->passes, afterFirstFrame);
    renderScene();
    EXPECT_EQ(layout->passes, afterFirstFrame + 1);
    // Rows stack down from the top: the tenth has its lower edge at 400 - 10 * 30 = 100.
    EXPECT_FLOAT_EQ(rows[9]->getPosition().y, 100.0f);
    renderScene();
    // A frame without changes in between runs no pass.
    EXPECT_EQ(layout->passes, afterFirstFrame + 1);

    // A removal and a resize: one more pass.
    layout->removeChild(rows[0]);
    layout->setContentSize(Size(100, 300));
    renderScene();
    EXPECT_EQ(layout->passes, afterFirstFrame + 2);
    // With the first row gone the second is at the top: 300 - 30 = 270.
    EXPECT_FLOAT_EQ(rows[1]->getPosition().y, 270.0f);
}

TEST_F(LayoutPixelTest, NestedStencilLayoutsShowOnlyTheIntersection)
{
    // Read before anything is drawn, so that the comparison at the end shows the clipping has put
    // the state back.
    const StencilState before = StencilState::read();
    Layout* outer = clippingPanel(scene, 100, 100, 200, 100, Layout::ClippingType::STENCIL);
    outer->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    outer->setBackGroundColor(Color3B(0, 0, 120));
    Layout* inner = clippingPanel(outer, 150, 20, 200, 60, Layout::ClippingType::STENCIL); // x 250-450, y 120-180
    flood(inner, Color4B(0, 255, 0, 255));
    // Drawn after the inner one: clipped by the outer panel alone.
    LayerColor* after = LayerColor::create(Color4B(255, 0, 0, 255), 100, 20);
    after->setPosition(Vec2(-50, 0)); // x 50-150, y 100-120
    // The higher z draws this block after the inner panel, when the outer panel's clip has to be
    // in force again by itself.
    outer->addChild(after, 1);
    renderScene();
    // The outer panel covers x 100-300 and y 100-200, so green may show only in x 250-300, y
    // 120-180. The upper bounds are exclusive: pixel 299 is the last one inside and 300 the first
    // one outside.
    expectPixels({
        {260, 150, 0, 255, 0},
        {299, 179, 0, 255, 0}, // inside both
        {301, 150, 0, 0, 0},
        {260, 190, 0, 0, 120}, // inner only; outer only
        {200, 150, 0, 0, 120},
        {260, 110, 0, 0, 120},
        {120, 110, 255, 0, 0},
        {90, 110, 0, 0, 0}, // the outer's later child, cut by the outer
        // The edges, to the pixel.
        {99, 150, 0, 0, 0},
        {100, 150, 0, 0, 120},
        {249, 150, 0, 0, 120},
        {250, 150, 0, 255, 0},
        {299, 150, 0, 255, 0},
        {300, 150, 0, 0, 0},
        {200, 99, 0, 0, 0},
        {200, 199, 0, 0, 120},
        {200, 200, 0, 0, 0},
    });
    EXPECT_TRUE(StencilState::read() == before);
    // -1 means that no stencil clip is open; another value would mean a layer was entered and not
    // left.
    EXPECT_EQ(engine::StencilClipper::currentLayer(), -1);
}

// Layouts and clipping nodes share the stencil layers, so either nests in the other.
TEST_F(LayoutPixelTest, StencilLayoutsAndClippingNodesNestInEachOther)
{
    engine::DrawNode* shape = engine::DrawNode::create();
    const Vec2 square[] = {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)};
    // Filled and drawn with a border of width 0, so the clip is exactly the 100-point square.
    shape->drawPolygon(square, 4, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(0, 0, 0, 0));
    engine::ClippingNode* clipper = engine::ClippingNode::create(shape);
    clipper->setPosition(Vec2(100, 100)); // x 100-200, y 100-200
    scene->addChild(clipper);
    Layout* inside = clippingPanel(clipper, 50, 50, 100, 100, Layout::ClippingType::STENCIL); // x 150-250
    flood(inside, Color4B(0, 255, 0, 255));

    // The same overlap with the roles swapped: here the layout is outside and the clipping node
    // inside.
    Layout* outer = clippingPanel(scene, 400, 100, 100, 100, Layout::ClippingType::STENCIL); // x 400-500
    engine::DrawNode* shape2 = engine::DrawNode::create();
    shape2->drawPolygon(square, 4, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(0, 0, 0, 0));
    engine::ClippingNode* nested = engine::ClippingNode::create(shape2);
    nested->setPosition(Vec2(50, 50)); // x 450-550, y 150-250
    outer->addChild(nested);
    flood(nested, Color4B(0, 0, 255, 255));
    renderScene();
    // Content shows only where both squares overlap, x 150-200 and x 450-500 with y 150-200. The
    // other probes lie in one square but not in the other.
    expectPixels({
        {175, 175, 0, 255, 0},
        {125, 125, 0, 0, 0},
        {225, 175, 0, 0, 0},
        {175, 225, 0, 0, 0},
        {475, 175, 0, 0, 255},
        {425, 125, 0, 0, 0},
        {525, 175, 0, 0, 0},
        {475, 225, 0, 0, 0},
    });
    EXPECT_EQ(engine::StencilClipper::currentLayer(), -1);
}

// The stencil buffer has 8 bits: a ninth nested stencil layout does not clip, says so,
// and leaves the clipping of the eight around it and the GL state as they were. The
// chain is turned, so each panel needs its stencil shape (an upright one is a box).
TEST_F(LayoutPixelTest, StencilLayoutsNestedDeeperThanTheStencilBitsStillClipByTheOuterOnes)
{
    const StencilState before = StencilState::read();
    Node* parent = scene;
    Layout* layout = nullptr;
    Layout* outermost = nullptr;
    for (int depth = 0; depth < 9; ++depth) {
        const float offset = depth == 0 ? 100.0f : 5.0f;
        // Moving in by 5 while shrinking by 10 keeps the panels concentric: depth d spans 5d to
        // 100 - 5d in the outermost panel's coordinates.
        const float size = 100.0f - 10.0f * static_cast<float>(depth);
        layout = clippingPanel(parent, offset, offset, size, size, Layout::ClippingType::STENCIL);
        parent = layout;
        if (depth == 0) {
            outermost = layout;
            // Turning the outermost panel turns the whole chain, since the inner ones inherit its
            // transform.
            outermost->setRotation(45.0f);
        }
    }
    flood(layout, Color4B(0, 255, 0, 255));
    renderScene();
    // In the outermost panel: the eighth spans 35-65, the ninth 40-60.
    const auto probe = [outermost](float x, float y, int g) {
        // Probes are given in the turned panel's own coordinates and converted to the nearest
        // pixel, so the spans can be used as they are.
        const Vec2 at = outermost->convertToWorldSpace(Vec2(x, y));
        return Probe{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)), 0, g, 0};
    };
    // 37 lies inside the eighth panel but outside the ninth, and is green because the ninth does
    // not clip; 33 and 67 are outside the eighth and stay black.
    expectPixels({probe(50, 50, 255), probe(37, 37, 255), probe(63, 63, 255), probe(33, 50, 0), probe(67, 50, 0)});
    EXPECT_TRUE(logged("nested 9 deep"));
    EXPECT_TRUE(StencilState::read() == before);
    EXPECT_EQ(engine::StencilClipper::currentLayer(), -1);
}

// Upright panels clip by the scissor box and take no stencil bit: nine nested all clip.
TEST_F(LayoutPixelTest, UprightStencilLayoutsNestedNineDeepAllClip)
{
    const StencilState before = StencilState::read();
    Node* parent = scene;
    Layout* layout = nullptr;
    for (int depth = 0; depth < 9; ++depth) {
        const float offset = depth == 0 ? 100.0f : 5.0f;
        const float size = 100.0f - 10.0f * static_cast<float>(depth);
        layout = clippingPanel(parent, offset, offset, size, size, Layout::ClippingType::STENCIL);
        parent = layout;
    }
    // The flood sits in the innermost panel, so each of the nine clips can cut it.
    flood(layout, Color4B(0, 255, 0, 255));
    renderScene();
    // The ninth spans 140-160.
    expectPixels({{150, 150, 0, 255, 0}, {140, 140, 0, 255, 0}, {159, 159, 0, 255, 0}, {139, 150, 0, 0, 0},
        {160, 150, 0, 0, 0}, {137, 137, 0, 0, 0}});
    // 137 lies in the eighth panel (135-165) but not in the ninth and is black here, where the
    // turned chain shows it green; accordingly the depth message must not appear.
    EXPECT_FALSE(logged("nested 9 deep"));
    EXPECT_TRUE(StencilState::read() == before);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(engine::StencilClipper::currentLayer(), -1);
}

// A stencil-clipped panel shows exactly the pixels a clipping node with the same
// rectangle shows: by the scissor box where that covers the same pixels, by its shape
// where it is turned or an edge runs through pixel centres.
TEST_F(LayoutPixelTest, StencilLayoutsShowThePixelsOfTheirRectangleShape)
{
    // The holder fields place and scale a parent node, the others the clipped node inside it, so
    // edges can land on fractions of a pixel through either transform.
    struct Shape {
        const char* name;
        Vec2 holderAt;
        float holderScale;
        Vec2 at;
        Size size;
        float rotation;
        float scaleX;
    };
    // The cases vary how edges fall against pixel centres. A left edge at x = 100.5 runs exactly
    // through the centre of pixel 100, where the rasteriser's rule for triangle edges decides
    // whether the pixel is covered; a quarter turn or a mirroring keeps the rectangle upright.
    const std::vector<Shape> shapes = {
        {"whole points", Vec2(0, 0), 1.0f, Vec2(100, 100), Size(200, 100), 0, 1},
        {"fractions", Vec2(0, 0), 1.0f, Vec2(100.3f, 99.7f), Size(150.4f, 80.6f), 0, 1},
        {"moved and scaled parent", Vec2(33.25f, 12.75f), 0.75f, Vec2(101.1f, 64.9f), Size(300.3f, 170.2f), 0, 1},
        {"quarter turn", Vec2(0, 0), 1.0f, Vec2(400.4f, 300.6f), Size(200, 100), 90, 1},
        {"mirrored", Vec2(0, 0), 1.0f, Vec2(500.2f, 100), Size(200, 100.7f), 0, -1},
        {"edge through pixel centres", Vec2(0, 0), 1.0f, Vec2(100.5f, 99.5f), Size(200, 100), 0, 1},
        {"turned", Vec2(0, 0), 1.0f, Vec2(300, 100), Size(200, 100), 30, 1},
        {"past the frame", Vec2(0, 0), 1.0f, Vec2(700.2f, 450.4f), Size(300, 200), 0, 1},
    };
    // Builds the same picture clipped in one of two ways and returns the whole frame, so the two
    // results can be compared byte by byte. Emptying the scene first keeps the previous drawing
    // out of it.
    const auto draw = [this](const Shape& shape, bool asLayout) {
        scene->removeAllChildren();
        Node* holder = Node::create();
        holder->setPosition(shape.holderAt);
        holder->setScale(shape.holderScale);
        scene->addChild(holder);
        Node* clip = nullptr;
        if (asLayout) {
            clip = clippingPanel(holder, shape.at.x, shape.at.y, shape.size.width, shape.size.height,
                Layout::ClippingType::STENCIL);
        } else {
            // The panel's own shape: two triangles over its rectangle.
            engine::DrawNode* stencil = engine::DrawNode::create();
            const Vec2 bl(0, 0);
            const Vec2 br(shape.size.width, 0);
            const Vec2 tr(shape.size.width, shape.size.height);
            const Vec2 tl(0, shape.size.height);
            stencil->drawTriangle(bl, br, tr, engine::Color4F(0, 1, 0, 1));
            stencil->drawTriangle(bl, tr, tl, engine::Color4F(0, 1, 0, 1));
            clip = engine::ClippingNode::create(stencil);
            clip->setPosition(shape.at);
            holder->addChild(clip);
        }
        // Applied to whichever node was made, so both variants share the same turn and mirroring.
        clip->setRotation(shape.rotation);
        clip->setScaleX(shape.scaleX);
        // Content with an edge of its own inside the panel, on a different colour outside.
        flood(clip, Color4B(200, 40, 0, 255));
        // Its edges, at 20.25 and 60.75 in the panel, fall between whole points, so a clip that
        // shifted or resampled the content would show up as well.
        LayerColor* inner = LayerColor::create(Color4B(0, 90, 250, 255), 40.5f, 1000);
        inner->setPosition(Vec2(20.25f, -500));
        clip->addChild(inner, 1);
        renderScene(10, 10, 10);
        return surface()->readPixels();
    };
    // An assertion before the loop, because without a stencil buffer neither variant could be
    // judged.
    ASSERT_TRUE(surface()->requireDepthStencil());
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<uint8_t> byShape = draw(shape, false);
        const std::vector<uint8_t> byLayout = draw(shape, true);
        // Has to stop the test on a mismatch: the loop below indexes both buffers by the size of
        // the first.
        ASSERT_EQ(byLayout.size(), byShape.size());
        size_t differing = 0;
        // The buffer's size stands for "none found", as no index can reach it.
        size_t first = byShape.size();
        for (size_t i = 0; i < byShape.size(); ++i) {
            if (byShape[i] != byLayout[i]) {
                first = std::min(first, i);
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0u) << "first differing byte " << first;
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
        EXPECT_EQ(engine::StencilClipper::currentLayer(), -1);
    }
}

// An upright panel leaves the stencil buffer alone; a turned one marks its shape there.
TEST_F(LayoutPixelTest, OnlyTurnedStencilLayoutsWriteTheStencilBuffer)
{
    // marked says whether the panel is expected to leave its shape in the stencil buffer; a
    // quarter turn is still upright and leaves none.
    struct Case {
        const char* name;
        float rotation;
        bool marked;
    };
    const std::vector<Case> cases = {{"upright", 0.0f, false}, {"quarter turn", 90.0f, false}, {"turned", 20.0f, true}};
    ASSERT_TRUE(surface()->requireDepthStencil());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Layout* layout = clippingPanel(scene, 300, 150, 200, 100, Layout::ClippingType::STENCIL);
        layout->setRotation(c.rotation);
        flood(layout, Color4B(200, 40, 0, 255));
        renderScene();
        // Worked out while the layout is still in the scene, since removing the children may
        // destroy it. (100, 50) is the middle of the 200 x 100 panel, wherever the turn has taken
        // it.
        const Vec2 middle = layout->convertToWorldSpace(Vec2(100, 50));
        // White wherever the stencil is still clear.
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
        glEnable(GL_STENCIL_TEST);
        // White passes only where the stencil value is 0, and the KEEP operations let the test
        // read the buffer without changing it.
        glStencilFunc(GL_EQUAL, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // Drawn over the last frame, whose stencil and colours must still be there: a marked pixel
        // keeps the panel's colour because the white is rejected.
        renderFrame(scene);
        // Back to passing everywhere and switched off, so the next case's frame is not filtered by
        // this test.
        glStencilFunc(GL_ALWAYS, 0, 0xff);
        glDisable(GL_STENCIL_TEST);
        const int x = static_cast<int>(std::lround(middle.x));
        const int y = static_cast<int>(std::lround(middle.y));
        if (c.marked) {
            // In the middle of the turned panel its own colour survives, while (20, 20), outside
            // it, turns white.
            expectPixels({{x, y, 200, 40, 0}, {20, 20, 255, 255, 255}});
        } else {
            expectPixels({{x, y, 255, 255, 255}, {20, 20, 255, 255, 255}});
        }
    }
}

TEST_F(LayoutPixelTest, ScissorLayoutsClipToTheOuterPanelAndRestoreTheBox)
{
    Layout* outer = clippingPanel(scene, 100, 100, 200, 100, Layout::ClippingType::SCISSOR);
    // Overhangs the outer panel on all four sides.
    Layout* inner = clippingPanel(outer, -20, -20, 240, 140, Layout::ClippingType::SCISSOR);
    // The inner panel spans x 80-320 and y 80-220 in the scene. If its box replaced the outer one
    // instead of being cut to it, green would show at 99 and 300.
    flood(inner, Color4B(0, 255, 0, 255));
    LayerColor* after = LayerColor::create(Color4B(255, 0, 0, 255), 100, 20);
    after->setPosition(Vec2(-50, 150)); // x 50-150, y 250-270: outside the outer panel
    outer->addChild(after, 1);
    LayerColor* overhang = LayerColor::create(Color4B(0, 0, 255, 255), 300, 10);
    overhang->setPosition(Vec2(-50, -5)); // x 50-350, y 95-105
    // This strip straddles the outer panel's lower edge at y = 100, so 102 is blue and 97 stays
    // black.
    outer->addChild(overhang, 2);
    renderScene();
    expectPixels({
        {100, 150, 0, 255, 0},
        {299, 199, 0, 255, 0},
        {99, 150, 0, 0, 0},
        {300, 150, 0, 0, 0},
        {150, 200, 0, 0, 0},
        {150, 99, 0, 0, 0},
        {120, 260, 0, 0, 0},
        // Drawn after the inner layout ended, still inside the outer box only.
        {200, 102, 0, 0, 255},
        {200, 97, 0, 0, 0},
        {90, 102, 0, 0, 0},
        {320, 102, 0, 0, 0},
    });
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

// Pop-ups move and scale in: the scissor box follows the panel from frame to frame.
TEST_F(LayoutPixelTest, ScissorBoxFollowsThePanelWhenItOrItsParentMoves)
{
    Node* holder = Node::create();
    scene->addChild(holder);
    Layout* layout = clippingPanel(holder, 100, 100, 100, 100, Layout::ClippingType::SCISSOR);
    flood(layout, Color4B(0, 255, 0, 255));
    renderScene();
    expectPixels({{150, 150, 0, 255, 0}, {250, 150, 0, 0, 0}});

    // Only the parent moves, the panel's own position stays (100, 100), so the box has to come
    // from the full transform: x 300-400.
    holder->setPosition(Vec2(200, 0));
    renderScene();
    expectPixels({{150, 150, 0, 0, 0}, {350, 150, 0, 255, 0}, {399, 199, 0, 255, 0}, {401, 150, 0, 0, 0}});

    layout->setScale(0.5f); // around its corner: x 300-350, y 100-150
    renderScene();
    // (375, 125) and (325, 175) were inside before the scaling; a box kept from the last frame
    // would still show them green.
    expectPixels({{325, 125, 0, 255, 0}, {375, 125, 0, 0, 0}, {325, 175, 0, 0, 0}});
}

TEST_F(LayoutPixelTest, ClippingOffShowsEverythingAndStencilTypeSwitchesToScissor)
{
    Layout* layout = clippingPanel(scene, 100, 100, 100, 100, Layout::ClippingType::STENCIL);
    flood(layout, Color4B(0, 255, 0, 255));
    renderScene();
    expectPixels({{150, 150, 0, 255, 0}, {250, 150, 0, 0, 0}});
    // The type changes while clipping is on and a stencil frame has been drawn; the next frame has
    // to show the same pixels.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    renderScene();
    expectPixels({{150, 150, 0, 255, 0}, {250, 150, 0, 0, 0}});
    layout->setClippingEnabled(false);
    renderScene();
    // (250, 150) lies outside the panel but inside the flood, so it turns green once nothing
    // clips.
    expectPixels({{150, 150, 0, 255, 0}, {250, 150, 0, 255, 0}});
}

} // namespace
