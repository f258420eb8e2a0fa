/*
 * Checks the plain values that make up a recognition result, with no recogniser involved. One
 * table changes an audio segment and compares its start, duration and end, another converts
 * platform results into the app's own type, and a last test looks at a result filled in by hand.
 */
#include "speech/SpeechRecognitionResult.h"

#include "kit/speech/SpeechResult.h"

#include <gtest/gtest.h>
#include <functional>

struct SegmentCase
{
    const char *name;
    // Applied to a fresh segment that starts at 1.25 and lasts 0.5, so a row's expected values
    // count from an end of 1.75.
    std::function<void(AudioSegment &)> change;
    double start, duration, end;
};
class AudioSegmentRules : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(AudioSegmentRules, EndFollowsStartAndDurationButNotTheOtherWayRound)
{
    AudioSegment segment = AudioSegment::audioSegmentWithStart(1.25, 0.5);
    GetParam().change(segment);
    EXPECT_DOUBLE_EQ(segment.start(), GetParam().start);
    EXPECT_DOUBLE_EQ(segment.duration(), GetParam().duration);
    EXPECT_DOUBLE_EQ(segment.end(), GetParam().end);
}

// Setting the start or the duration recomputes the end, as in 2 + 0.5 = 2.5. Setting the end
// changes nothing else, so a segment can hold an end of 3 beside a start and duration that add up
// to 1.75, until calculateEnd() brings it back.
INSTANTIATE_TEST_SUITE_P(Changes, AudioSegmentRules, ::testing::Values(
    SegmentCase{"as_made", [](AudioSegment &) {}, 1.25, 0.5, 1.75},
    SegmentCase{"new_start_moves_end", [](AudioSegment &s) { s.setStart(2); }, 2, 0.5, 2.5},
    SegmentCase{"new_duration_moves_end", [](AudioSegment &s) { s.setDuration(1); }, 1.25, 1, 2.25},
    SegmentCase{"end_set_alone", [](AudioSegment &s) { s.setEnd(3); }, 1.25, 0.5, 3},
    SegmentCase{"calculate_end_repairs_it", [](AudioSegment &s) { s.setEnd(3); s.calculateEnd(); }, 1.25, 0.5, 1.75}),
    [](const auto &row) { return std::string(row.param.name); });

struct ResultCase
{
    const char *name;
    kit::SpeechResult platform;
    QString text;
    QStringList alternatives;
    QList<ResultSegment> segments;
};
class ResultFromPlatform : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultFromPlatform, TakesBestTextEveryCandidateAndTheBestOnesWords)
{
    const auto result = SpeechRecognitionResult::recognitionResultFrom(GetParam().platform);
    EXPECT_EQ(result.text(), GetParam().text);
    EXPECT_EQ(result.alternatives(), GetParam().alternatives);
    ASSERT_TRUE(result.segments().has_value()) << "a device result always has a list";
    EXPECT_EQ(*result.segments(), GetParam().segments);
}

// Texts of all candidates become alternatives, but the segments come from the first candidate
// only. With no candidates the text and both lists are empty.
INSTANTIATE_TEST_SUITE_P(Results, ResultFromPlatform, ::testing::Values(
    ResultCase{"words_with_timings",
               {{{QStringLiteral("good morning"), {{QStringLiteral("good"), 0.1, 0.2}, {QStringLiteral("morning"), 0.3, 0.45}}},
                 {QStringLiteral("good mourning"), {}}}, true},
               QStringLiteral("good morning"), {QStringLiteral("good morning"), QStringLiteral("good mourning")},
               {ResultSegment(QStringLiteral("good"), AudioSegment::audioSegmentWithStart(0.1, 0.2)),
                ResultSegment(QStringLiteral("morning"), AudioSegment::audioSegmentWithStart(0.3, 0.45))}},
    ResultCase{"no_segments_gives_empty_list", {{{QStringLiteral("hello"), {}}}, true}, QStringLiteral("hello"),
               {QStringLiteral("hello")}, {}},
    ResultCase{"nothing_heard", {{}, true}, QString(), {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Cloud results are made this way. An absent list says that timings were not supplied, while a
// device result has a list even when it is empty.
TEST(SpeechRecognitionResult, MadeByHandHasNoSegmentList)
{
    SpeechRecognitionResult cloud;
    cloud.setText(QStringLiteral("hola"));
    EXPECT_FALSE(cloud.segments().has_value());
}
