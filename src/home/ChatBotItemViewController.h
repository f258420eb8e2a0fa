#pragma once

#include "shell/SuperViewController.h"

#include <QList>

namespace kit {
class Button;
class Label;
} // namespace kit

// A chatbot's page in the category screen's chatbot mode: the chatbot's name, its position and a
// start button drawn with the chatbot's own picture. Talking to a chatbot needs the server, so the
// start refuses without a connection. Main thread only.
class ChatBotItemViewController : public SuperViewController
{
    Q_OBJECT
public:
    ChatBotItemViewController();
    ~ChatBotItemViewController() override;

    int chatBotId() const { return chatBotId_; }
    void setChatBotId(int chatBotId) { chatBotId_ = chatBotId; }
    // 1-based position among the chatbots, and their number.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    int total() const { return total_; }
    void setTotal(int total) { total_ = total; }

    void loadView() override;
    void viewDidLoad() override;
    // Each time the page has appeared the start button is set up again inside a cross dissolve.
    void viewDidAppear(bool animated) override;

    void onStartTap(kit::Button *sender);

    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Label *labelIndex() const { return labelIndex_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }

private:
    void applyStartButton();

    int chatBotId_ = 0;
    int index_ = 0;
    int total_ = 0;
    kit::Label *labelTitle_ = nullptr;
    kit::Label *labelIndex_ = nullptr;
    kit::Button *buttonStart_ = nullptr;
    QList<kit::Label *> labelsFontLight_;
};
