#pragma once

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <memory>

class Friend;
class UserManager;

// One person the friends search found: picture, country flag, name and a follow / unfollow button.
// The button sends one request at a time; its answer changes the person's follow state, which the
// row shares with the popup's result list. Main thread only.
class FriendTableViewCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    explicit FriendTableViewCell(const QString &reuseIdentifier = QString());
    ~FriendTableViewCell() override;

    const std::shared_ptr<Friend> &friendModel() const { return friendModel_; }
    void setFriendModel(std::shared_ptr<Friend> person) { friendModel_ = std::move(person); }
    // The row number: even rows are lightly tinted.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // Fills the row from the person and the row number.
    void loadView();
    // The button for the person's follow state.
    void updateView();
    // Follows or unfollows the person, unless a request is under way.
    void onConnectTap();
    bool isConnecting() const { return isConnecting_; }

    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::ImageView *imageViewCountryFlag() const { return imageViewCountryFlag_; }
    kit::Label *labelName() const { return labelName_; }
    kit::Button *buttonConnect() const { return buttonConnect_; }

    void layoutSubviews() override;

private:
    void sendConnectRequest();
    // Busy: the button disabled at alpha 0.5; else enabled at alpha 1.
    void setConnecting(bool connecting);

    std::shared_ptr<Friend> friendModel_;
    int index_ = 0;
    UserManager *userManager_ = nullptr;
    bool isConnecting_ = false;
    QPointer<kit::ImageView> imageViewProfilePicture_;
    QPointer<kit::ImageView> imageViewCountryFlag_;
    QPointer<kit::Label> labelName_;
    QPointer<kit::Button> buttonConnect_;
};
