// The token board as an exercise screen shows it, on every device class: word tokens flowing left
// to right and right to left with part of the answer built, and letter tokens in a grid whose rows
// grow upwards. Set ZENTRA_SCREENSHOT_DIR to keep the PNGs.

#include "TokenTestPrinters.h"

#include "lesson/TokensViewController.h"
#include "lesson/TokensViewControllerDataSource.h"
#include "lesson/TokensViewControllerDelegate.h"

#include "support/Devices.h"
#include "support/Screenshots.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include "kit/foundation/Device.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

const QColor kAnswerSlot(226, 230, 238);
const QColor kSourceSlot(206, 212, 224);

// Words or letters as a screen gives them: flowing tokens as wide as their word plus a margin,
// answer slots of a word's width until a token arrives, grid cells of one size.
class Words : public TokensViewControllerDataSource, public TokensViewControllerDelegate
{
public:
    Words(QStringList words, int slotCount, QFont font, double height)
        : words_(std::move(words)), slots_(slotCount), font_(std::move(font)), height_(height)
    {
    }
    int numberOfTokenButtonsAtLocation(int location) override { return location == 1 ? slots_ : int(words_.size()); }
    bool shouldReplaceTokenButtons() override { return false; }
    QString textForTokenButton(TokenButton *token) override { return words_.value(token->tokenPosition().index); }
    std::optional<QSizeF> sizeForTokenAtIndex(int index, int location) override
    {
        if (location == 1)
            return QSizeF(height_ * 1.6, height_);
        return QSizeF(IOUtilities::getSizeForFont(words_.value(index), font_).width() + height_ * 0.7, height_);
    }
    std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location) override
    {
        return location == 1 ? kAnswerSlot : kSourceSlot;
    }
    void reloadTextForTokenButton(TokenButton *) override {}
    void didMoveTokenButton(TokenButton *, int, bool, bool, bool) override {}

private:
    QStringList words_;
    int slots_;
    QFont font_;
    double height_;
};

class TokenBoardScreens : public OnEachDevice
{
protected:
    // One board in the band from y: a caption, the answer area and the source area below it.
    std::shared_ptr<TokensViewController> addBoard(Words &words, double y, double answerHeight, double sourceY,
                                                   int style, int alignment, const QString &caption)
    {
        y = std::round(y);
        sourceY = std::round(sourceY);
        const double side = IOUtilitiesGlobals::getValueByDeviceForPhone(16);
        const double width = window.bounds().width() - 2 * side;
        auto *label = new kit::Label(QRectF(side, y, width, IOUtilitiesGlobals::getValueByDeviceForPhone(20)));
        label->setText(caption);
        label->setFont(KVXUtilities::fontWithStyle(1, IOUtilitiesGlobals::getValueByDeviceForPhone(13)));
        label->setTextColor(QColor(90, 90, 100));
        root->addSubview(label);
        auto *target = new kit::View(QRectF(side, y + IOUtilitiesGlobals::getValueByDeviceForPhone(28), width, answerHeight));
        auto *source = new kit::View(QRectF(side, sourceY, width, answerHeight));
        root->addSubview(target);
        root->addSubview(source);
        auto board = std::make_shared<TokensViewController>();
        board->setDataSource(&words);
        board->setDelegate(&words);
        board->setTargetWrapperView(target);
        board->setSourceWrapperView(source);
        board->setTargetView(target);
        board->setParentView(root);
        board->setTokensStyle(style);
        board->setTokensAlignment(alignment);
        board->setTokensMargin(QSizeF(IOUtilitiesGlobals::getValueByDeviceForPhone(6), IOUtilitiesGlobals::getValueByDeviceForPhone(8)));
        board->setTokensSize(QSizeF(tokenHeight(), tokenHeight()));
        board->setTokensFont(font());
        board->setSourceStickyMargin(style == 0 ? 1 : 0);
        board->reloadData();
        return board;
    }
    void tapAll(const std::shared_ptr<TokensViewController> &board, const QStringList &texts)
    {
        for (const QString &text : texts)
            for (TokenButton *token : board->sourceTokenButtons())
                if (token->getText() == text && !token->isMoved()) {
                    driver.tap(token);
                    break;
                }
        clock.advance(0.5);
    }
    double tokenHeight() const { return IOUtilitiesGlobals::getValueByDeviceForPhone(36); }
    QFont font() const { return KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPhone(17)); }
    QColor pixel(const QImage &image, const QPointF &point) const
    {
        return image.pixelColor((point * kit::Window::scale()).toPoint());
    }
    static int whitePixels(const QImage &image, const QRectF &frame)
    {
        const QRect area = QRectF(frame.topLeft() * kit::Window::scale(), frame.size() * kit::Window::scale()).toRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 230 && c.green() > 230 && c.blue() > 230;
            }
        return count;
    }
    // The answer's tokens are blue with their white title in the middle; each left an empty slot
    // showing behind in the source area.
    void expectAnswerDrawn(const QImage &image, const std::shared_ptr<TokensViewController> &board, int tokens)
    {
        ASSERT_EQ(board->targetTokenButtons().size(), tokens);
        for (TokenButton *token : board->targetTokenButtons()) {
            SCOPED_TRACE(token->getText().toStdString());
            EXPECT_EQ(token->frame(), token->currentTokenPlaceholderView()->frame());
            EXPECT_EQ(pixel(image, token->frame().topLeft() + QPointF(3, token->frame().height() / 2)), QColor(46, 92, 197));
            EXPECT_EQ(pixel(image, token->originalTokenPlaceholderView()->frame().topLeft() + QPointF(3, 10)), kSourceSlot);
            EXPECT_GT(whitePixels(image, token->frame()), 20);
        }
    }

    kit::testing::VirtualClock clock;
    kit::Window window{GetParam()};
    kit::testing::Driver driver{window};
    kit::View *root = [this] {
        auto *view = new kit::View;
        view->setBackgroundColor(Qt::white);
        window.setRootView(view);
        return view;
    }();
};

TEST_P(TokenBoardScreens, FlowingWordsLeftToRightAndRightToLeft)
{
    const double h = window.bounds().height();
    const double band = IOUtilitiesGlobals::getValueByDeviceForPhone(96);
    Words english({"would", "tea", "I", "of", "a", "please", "like", "coffee", "cup"}, 8, font(), tokenHeight());
    auto ltr = addBoard(english, h * 0.04, band, h * 0.04 + band + IOUtilitiesGlobals::getValueByDeviceForPhone(40), 1,
                        0, "Left to right");
    tapAll(ltr, {"I", "would", "like", "a"});
    Words arabic({"شاي", "أريد", "من", "قهوة", "كوب", "فضلك"}, 5, font(), tokenHeight());
    auto rtl = addBoard(arabic, h * 0.52, band, h * 0.52 + band + IOUtilitiesGlobals::getValueByDeviceForPhone(40), 1,
                        2, "Right to left");
    tapAll(rtl, {"أريد", "كوب"});

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath("token-board-flowing-" + kit::Device::name(GetParam()))));
    expectAnswerDrawn(image, ltr, 4);
    expectAnswerDrawn(image, rtl, 2);
    // Right to left: the first answer token ends at the answer area's right edge.
    EXPECT_EQ(rtl->targetTokenButtons().first()->frame().right(), rtl->targetWrapperView()->frame().right());
    // The empty answer slots still show.
    EXPECT_EQ(pixel(image, ltr->targetTokenPlaceholderViews().last()->frame().center()), kAnswerSlot);
}

TEST_P(TokenBoardScreens, LetterGridWithStickyRows)
{
    const double h = window.bounds().height();
    const double cell = tokenHeight();
    Words letters({"N", "K", "A", "E", "B", "T", "A", "R", "N", "S", "A", "O", "L", "M"}, 6, font(), cell);
    // The letters' rows grow upwards from their area's top edge, over the free space above it.
    auto grid = addBoard(letters, h * 0.06, cell * 1.5, h * 0.7, 0, 1, "Letters");
    tapAll(grid, {"B", "A", "N"});

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath("token-board-grid-" + kit::Device::name(GetParam()))));
    expectAnswerDrawn(image, grid, 3);
    const QList<TokenButton *> tokens = grid->sourceTokenButtons();
    const int rows = tokens.last()->tokenPosition().row + 1;
    ASSERT_GE(rows, 2);
    // The last row sits on the area's top line, the first one rows - 1 pitches above it.
    const double top = grid->sourceWrapperView()->frame().top();
    for (TokenPlaceholderView *slot : grid->sourceTokenPlaceholderViews()) {
        const int row = slot->tokenPosition().row;
        EXPECT_EQ(slot->frame().top(), top - (rows - 1 - row) * (cell + grid->tokensMargin().width()));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TokenBoardScreens, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
