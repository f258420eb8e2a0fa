/*
 * Shows a learning figure as a ring with a text in its middle: time, words, phrases, a
 * conversation's percentage or a fixed number, depending on the type. setType picks the look and
 * the maximum, loads the recorded figure and installs the callback that rewrites the text from the
 * ring's progress. The ring holds just a fraction of maximumValue_, so currentText multiplies it
 * back into a figure and applyText lays that out. The ring moves either to the recorded figure or,
 * through updateProgress, along with a slider. The language, learning unit, delta flag and static
 * values must be in place before setType, which reads them.
 */
#include "progress/views/ProgressLabel.h"

#include "kit/foundation/DispatchQueue.h"
#include "progress/GameScore.h"
#include "progress/ProgressFormatter.h"
#include "progress/views/ProgressSlider.h"
#include "server/TimeSpentManager.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The language is the query's single parameter. The result is 0 when the query does not give
// exactly one row or the count is not a number, so 0 does not prove that nothing was learned.
float countOf(const QString &sql, int language)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, {language}});
    if (rows.size() != 1)
        return 0;
    bool ok = false;
    const float count = rows.first().value(QStringLiteral("count")).toFloat(&ok);
    return ok ? count : 0;
}

// The float's shortest decimal form: 3 as "3", 2.5 as "2.5".
QString shortestText(float value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the length has to come from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// The ring stores its progress as a fraction of the maximum, so a figure read back is a hair off
// (52 as 52.0000012); rounding up would then show the next number. Figures are snapped first.
double snapped(double value)
{
    // Four decimals are kept: 52.0000012 becomes 520000.012, rounds to 520000 and gives 52, while
    // 52.0004 keeps its fraction and still rounds up to 53.
    return std::round(value * 1e4) / 1e4;
}

QString roundedUp(float value)
{
    return ProgressFormatter::progressWithRawValue(value).value();
}

} // namespace

ProgressLabel::ProgressLabel(const QRectF &frame)
    : kit::CircularProgressLabel(frame)
{
    setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    setAnimationDuration(kAnimationDuration);
}

ProgressLabel::~ProgressLabel() = default;

void ProgressLabel::setType(int type)
{
    type_ = type;
    setNumberOfLines(shouldShowDelta_ ? 3 : 2);

    const bool conversation = type == 3;
    valueFont_ = KVXUtilities::regularFontWithSize(conversation ? IOUtilitiesGlobals::getValueByDeviceForPad(14, 8)
                                                                : IOUtilitiesGlobals::getValueByDeviceForPad(26, 13));
    unitFont_ = KVXUtilities::lightFontWithSize(conversation ? IOUtilitiesGlobals::getValueByDeviceForPad(14, 8)
                                                             : IOUtilitiesGlobals::getValueByDeviceForPad(20, 10));
    deltaTotalValueFont_ = KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 10));
    // Each call puts the text back to white, so another colour has to be set after setType.
    progressTextColor_ = Qt::white;

    QColor arc = Qt::transparent;
    QColor track(0, 0, 0, 51);
    initialValue_ = 0;
    switch (type) {
    case 0:
        arc = QColor::fromRgbF(0, 0.805f, 1);
        maximumValue_ = kMaximumSeconds;
        break;
    case 1:
        arc = QColor::fromRgbF(1, 0.617f, 0);
        maximumValue_ = kMaximumWords;
        break;
    case 2:
        arc = QColor::fromRgbF(0, 0.838f, 0.403f);
        maximumValue_ = kMaximumPhrases;
        break;
    case 3:
        arc = QColor(255, 203, 5);
        maximumValue_ = float(GameScore::getTotalItemsCountForConversation(learningUnitId_));
        break;
    case 4:
        arc = staticProgressColor_;
        track = staticProgressBackgroundColor_;
        // A maximum of 0 marks a ring without a scale: the progress getters then return 0 instead
        // of dividing by it.
        maximumValue_ = 0;
        break;
    default:
        maximumValue_ = 0;
        break;
    }
    setProgressColor(arc);
    setTrackColor(track);
    // Must follow the switch, since it may raise the maximum chosen there.
    updateInitialValue();

    if (type >= 0 && type <= 3) {
        // The cast holds because the callback is installed on this object, which is a
        // ProgressLabel.
        setTextCallback([](kit::CircularProgressLabel &label) { static_cast<ProgressLabel &>(label).applyText(); });
    } else {
        // Without a callback, a change of progress cannot overwrite the static text.
        setTextCallback({});
        if (type == 4)
            IOUtilities::transitionWithText(this, shortestText(staticValue_));
    }
}

void ProgressLabel::updateInitialValue()
{
    switch (type_) {
    case 0:
        initialValue_ = TimeSpentManager::getTotalTimeSpentForLanguage(language_);
        break;
    case 1:
        initialValue_ = countOf(QStringLiteral("SELECT COUNT(id) AS count FROM learned_word WHERE target_language_id = ?"), language_);
        break;
    case 2:
        initialValue_ = countOf(QStringLiteral("SELECT COUNT(id) AS count FROM learned_phrase WHERE target_language_id = ? "
                                               "AND is_phrase = 1"),
                                language_);
        break;
    case 3:
        initialValue_ = float(GameScore::getRecordedItemsCountForConversation(learningUnitId_));
        break;
    default:
        initialValue_ = 0;
        break;
    }
    // Keeps the fraction at 1 or less: with a maximum of 1000 and 1200 recorded, the maximum
    // becomes 1200 and the ring is exactly full.
    if (initialValue_ > maximumValue_)
        maximumValue_ = initialValue_;
}

float ProgressLabel::getInitialProgress() const
{
    return maximumValue_ != 0 ? initialValue_ / maximumValue_ : 0;
}

float ProgressLabel::getProgressValue() const
{
    return maximumValue_ != 0 ? maximumValue_ * float(progress()) : 0;
}

void ProgressLabel::animateFromZeroToInitialProgress()
{
    resetProgress();
    animateFromCurrentToInitialProgress();
}

void ProgressLabel::animateFromCurrentToInitialProgress(std::function<void()> completion)
{
    // With both figures 0 the ring stays as it is and the completion is not called.
    if (initialValue_ == 0 && maximumValue_ == 0)
        return;
    setProgressAnimated(getInitialProgress(), std::move(completion));
}

void ProgressLabel::setToInitialProgress()
{
    setProgress(getInitialProgress());
}

void ProgressLabel::resetProgress()
{
    setProgress(0);
}

void ProgressLabel::setProgressAnimated(float progress, std::function<void()> completion)
{
    // Limits the target to 0 to 1; a NaN fails the comparison and becomes 0 as well.
    const double target = progress > 0 ? std::min(1.0f, progress) : 0.0;
    CircularProgressLabel::setProgressAnimated(target, kAnimationDuration, 0);
    // The completion runs off a timer, not off the animation's own end, so both must use the same
    // duration.
    if (completion)
        kit::after(kAnimationDuration, std::move(completion), this);
}

float ProgressLabel::projectedProgress(float s, float s0, float initialValue, float maximumValue)
{
    if (maximumValue == 0)
        return 0;
    const float p = (s != s0 && s0 != 1) ? (s - s0) / (1 - s0) : 0;
    return std::clamp((p * (maximumValue - initialValue) + initialValue) / maximumValue, 0.0f, 1.0f);
}

void ProgressLabel::updateProgress()
{
    if (!progressSlider_)
        return;
    // Taken on the main thread; only the arithmetic moves off it.
    const float s = float(progressSlider_->value());
    const float s0 = progressSlider_->getInitialProgress();
    const float initial = initialValue_;
    const float maximum = maximumValue_;
    // The label may be gone before the result returns, so the background block works on copies
    // alone and the pointer is tested on the main thread.
    QPointer<ProgressLabel> self(this);
    kit::DispatchQueue::background().async([self, s, s0, initial, maximum] {
        const float progress = projectedProgress(s, s0, initial, maximum);
        kit::DispatchQueue::main().async([self, progress] {
            if (self)
                self->setProgress(progress);
        });
    });
}

ProgressLabel::Text ProgressLabel::currentText() const
{
    Text text;
    const double v = maximumValue_ != 0 ? snapped(double(maximumValue_) * progress()) : 0;
    const bool delta = shouldShowDelta_ && type_ >= 0 && type_ <= 2;
    if (type_ == 3) {
        // Rounds up, so 40.1% shows as 41. Snapping comes first because 0.07 * 100 can land
        // slightly above 7 and would show as 8.
        text.value = MultiLang::localizedNumber(qint64(std::ceil(snapped(progress() * 100))));
        text.unit = QStringLiteral("%");
        return text;
    }
    // The unit takes the plural form of the number shown above it.
    const QString unitKey = type_ == 1 ? QStringLiteral("STATISTICS_WORDS_COUNT") : QStringLiteral("STATISTICS_PHRASES_COUNT");
    if (!delta) {
        if (type_ == 0) {
            const ProgressFormatter duration = ProgressFormatter::progressWithSeconds(float(v));
            text.value = duration.value();
            text.unit = duration.unit();
        } else {
            text.value = roundedUp(float(v));
            text.unit = MultiLang::localizedStringForCount(unitKey, text.value.toLongLong());
        }
        return text;
    }
    // How far the ring has come towards the recorded figure.
    const double f = (v == 0 || initialValue_ == 0) ? 0 : snapped(v / initialValue_);
    // The gain grows in step with the ring while the total stays at the recorded figure. With 600
    // seconds recorded and a gain of 120, a ring standing at 300 has f = 0.5 and shows a gain of
    // 60 seconds.
    if (type_ == 0) {
        const ProgressFormatter gain = ProgressFormatter::progressWithSeconds(float(snapped(f * deltaValue_)));
        text.value = gain.value();
        text.unit = gain.unit();
        text.total = ProgressFormatter::progressWithSeconds(initialValue_).value();
    } else {
        // The ring can pass the recorded figure when it follows the slider, so the gain is capped:
        // with 80 recorded, a gain of 20 and v = 100, f is 1.25 and 25 is cut to 20.
        text.value = ProgressFormatter::progressWithRawDeltaValue(float(snapped(std::min(f * deltaValue_, double(deltaValue_)))),
                                                                  float(snapped(f * totalValue_)))
                         .value();
        text.unit = MultiLang::localizedStringForCount(unitKey, text.value.toLongLong());
        text.total = roundedUp(initialValue_);
    }
    return text;
}

void ProgressLabel::applyText()
{
    const Text text = currentText();
    const bool delta = shouldShowDelta_ && type_ >= 0 && type_ <= 2;
    QString whole = text.value;
    // The percent sign stays on the number's line; other units go on a line of their own.
    if (type_ != 3)
        whole += QLatin1Char('\n');
    const int unitStart = int(whole.size());
    whole += text.unit;
    int totalStart = -1;
    if (delta) {
        whole += QLatin1Char('\n');
        totalStart = int(whole.size());
        whole += QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_TOTAL")), text.total);
    }
    // Steps of the ring that leave the text the same end here, so no new transition starts for
    // them.
    if (whole == attributedText().string())
        return;
    kit::AttributedString attributed(whole);
    attributed.setFont(valueFont_, 0, unitStart);
    attributed.setFont(unitFont_, unitStart, int(text.unit.size()));
    attributed.setForegroundColor(progressTextColor_, 0, int(whole.size()));
    // Comes after the colour of the whole text, so that the half-transparent one replaces it on
    // the total's line.
    if (totalStart >= 0) {
        QColor faint = progressTextColor_;
        faint.setAlphaF(0.5);
        attributed.setFont(deltaTotalValueFont_, totalStart, int(whole.size()) - totalStart);
        attributed.setForegroundColor(faint, totalStart, int(whole.size()) - totalStart);
    }
    attributed.setAlignment(kit::TextAlignment::Center);
    IOUtilities::transitionWithAnimations(this, [this, attributed] { setAttributedText(attributed); });
}
