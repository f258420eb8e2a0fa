// Opening a drop-down list of 31 language items (round pictures, names) below its button on a
// phone, its chosen item near the end so that the opening scrolls it to the middle: the items
// asked of the data source, the table reloaded, the panel put in the host, the rows laid out and
// the first frame drawn offscreen at scale 2. The pictures are read once before the measure, as the
// app keeps them in memory. Target at most 8 ms.
#include "BenchMain.h"

#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/images/Image.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

// A screen with one drop-down button over 31 items, the 29th chosen.
class Host : public kit::ViewController, public AKLookupsDatasource, public AKLookupsListDelegate
{
public:
    void viewDidLoad() override
    {
        kit::ViewController::viewDidLoad();
        view()->setBackgroundColor(QColor(38, 112, 207));
        static const QStringList pictures{QStringLiteral("english"), QStringLiteral("german"), QStringLiteral("french"),
                                          QStringLiteral("italian"), QStringLiteral("dutch"), QStringLiteral("danish"),
                                          QStringLiteral("czech"), QStringLiteral("chinese"), QStringLiteral("arabic")};
        for (int i = 0; i < 31; ++i)
            items.append(std::make_shared<AKLookupsBasicItem>(i + 1, QStringLiteral("Language %1").arg(i + 1),
                                                kit::Image::named(pictures[i % pictures.size()])));
        selected = items[28];
        list = std::make_shared<AKLookupsListViewController>(this);
        list->setDataSource(this);
        list->setListDelegate(this);
        list->setBottomMargin(10);
        button = new AKLookups(list, QRectF(10, 160, view()->bounds().width() - 20, 44));
        button->setArrowPosition(AKLookups::ArrowRight);
        button->selectItem(selected);
        view()->addSubview(button);
    }
    QList<AKLookupsItem> lookupsItems(AKLookupsListViewController *) override { return items; }
    AKLookupsItem lookupsSelectedItem(AKLookupsListViewController *) override { return selected; }
    void lookups(AKLookupsListViewController *, const AKLookupsItem &) override {}

    QList<AKLookupsItem> items;
    AKLookupsItem selected;
    std::shared_ptr<AKLookupsListViewController> list;
    AKLookups *button = nullptr;
};

void OpenALanguageList(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    auto host = std::make_shared<Host>();
    window.setRootViewController(host);
    window.makeKeyAndVisible();
    window.renderImage();
    const auto close = [&] {
        host->button->closeLookup();
        kit::Clock::shared().advance(1);
        window.renderImage();
    };
    // Warms the picture cache and the table's pool of rows.
    host->button->openLookup();
    kit::Clock::shared().advance(1);
    close();
    for (auto _ : state) {
        host->button->openLookup();
        window.layoutIfNeeded();
        benchmark::DoNotOptimize(window.renderImage());
        state.PauseTiming();
        if (host->list->tableView()->indexPathsForVisibleRows().size() < 5)
            state.SkipWithError("the list did not open");
        close();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 8 ms");
}
BENCHMARK(OpenALanguageList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] {
        kit::Clock::shared().setVirtual(true);
        kit::Device::setCurrent(kit::Device::Class::Phone);
        if (kit::Image::named(QStringLiteral("english")).isNull())
            qWarning("dropdown bench: the app's art is not built; the rows draw without pictures");
        return true;
    });
}
