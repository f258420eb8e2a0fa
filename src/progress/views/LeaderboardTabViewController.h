#pragma once

#include "kit/screens/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class View;
} // namespace kit

// The leaderboards of users and countries by points. For now it holds what the result screen asks
// of it: its settings, the countries table's area, and the loading indicator that spins while
// that table waits for its rows. Main thread only.
class LeaderboardTabViewController : public kit::ViewController
{
    Q_OBJECT
public:
    // 0 points.
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int leaderboardType() const { return leaderboardType_; }
    void setLeaderboardType(int type) { leaderboardType_ = type; }
    // Whether the tables may ask the server for their rows.
    bool canLoadWebData() const { return canLoadWebData_; }
    void setCanLoadWebData(bool can) { canLoadWebData_ = can; }
    // Shows the countries table only, without the switch to the users' tables.
    void lockOnCountriesLeaderboard() { lockedOnCountries_ = true; }
    bool isLockedOnCountriesLeaderboard() const { return lockedOnCountries_; }
    // The current table drawn as a section of a result screen (transparent, white text).
    bool isLearningUnitCompleteStyle() const { return learningUnitCompleteStyle_; }
    void setIsLearningUnitCompleteStyle(bool style) { learningUnitCompleteStyle_ = style; }

    // Asks for the current table's rows again (its loading indicator spins meanwhile).
    void reloadCurrentActiveTable();
    // How often the current table was asked to reload.
    int reloadCount() const { return reloadCount_; }

    kit::View *countriesTableView() const { return countriesTableView_; }
    kit::ActivityIndicatorView *loadingIndicator() const { return loadingIndicator_; }

    void loadView() override;

private:
    void startLoading();

    int type_ = 0;
    int leaderboardType_ = 0;
    bool canLoadWebData_ = false;
    bool lockedOnCountries_ = false;
    bool learningUnitCompleteStyle_ = false;
    int reloadCount_ = 0;
    kit::View *countriesTableView_ = nullptr;
    kit::ActivityIndicatorView *loadingIndicator_ = nullptr;
};
