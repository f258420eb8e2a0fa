// Laying out a token board's 20 word tokens in flowing lines, as the board does when it builds
// (first pass: each token goes into the wrapper and on into the screen view) and after every move
// (update pass: placed tokens only move). Target: at most 1 ms a pass.
#include "BenchMain.h"

#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"

#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include "kit/views/Window.h"


namespace {

struct Board
{
    Board()
    {
        window.setRootView(parent);
        wrapper = new kit::View(QRectF(16, 300, 343, 200));
        parent->addSubview(wrapper);
        const QFont font = KVXUtilities::regularFontWithSize(17);
        const QStringList words = QStringLiteral("the quick brown fox jumps over a lazy dog while seven small "
                                                 "birds sing their morning songs in the old garden")
                                      .split(' ');
        for (int i = 0; i < 20; ++i) {
            const QSizeF text = IOUtilities::getSizeForFont(words[i], font);
            auto *token = new TokenButton(QRectF(0, 0, text.width() + 24, 36), font);
            token->setText(words[i], false);
            tokens.append(token);
        }
        config.setWrapperView(wrapper);
        config.setParentView(parent);
        config.setStyle(1);
        config.setMargin(QSizeF(6, 8));
        config.setPadding(4);
    }
    ~Board()
    {
        for (TokenButton *token : tokens)
            if (!token->superview())
                delete token;
    }

    kit::Window window{kit::Device::Class::Phone};
    kit::View *parent = new kit::View;
    kit::View *wrapper = nullptr;
    QList<TokenButton *> tokens;
    TokenPositioningConfig config;
};

void FlowingLayoutOfTwentyTokens(benchmark::State &state)
{
    Board board;
    for (auto _ : state)
        TokensViewController::positionTokenViews(board.tokens, board.config);
    state.SetLabel("target: at most 1 ms");
}
BENCHMARK(FlowingLayoutOfTwentyTokens)->Unit(benchmark::kMicrosecond);

void FlowingUpdatePassOfTwentyTokens(benchmark::State &state)
{
    Board board;
    TokensViewController::positionTokenViews(board.tokens, board.config);
    board.config.setIsUpdate(true);
    for (auto _ : state)
        TokensViewController::positionTokenViews(board.tokens, board.config);
    state.SetLabel("target: at most 1 ms");
}
BENCHMARK(FlowingUpdatePassOfTwentyTokens)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
