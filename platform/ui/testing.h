// Test interface of the window layer: answer message boxes without showing them,
// and see what was shown. Only tests use it.
#pragma once
#include <functional>
#include <vector>
#include "imsgbox.h"

namespace ITesting {

struct ShownMessage {
  IString title;
  IString text;
  unsigned long style = 0;
  unsigned long helpId = 0;
  IWindow* owner = nullptr;
  unsigned long threadId = 0;   // the thread the box was shown on (IThread::currentId)
  bool onMainThread = false;
};

using MessageResponder = std::function<IMessageBox::Response(const ShownMessage&)>;

// While a responder is set, boxes are not shown: the responder answers each one
// (on the main thread). Without one, boxes are real modal windows.
void setMessageResponder(MessageResponder responder);
// The standard responder: answers each box with its default button.
IMessageBox::Response answerDefault(const ShownMessage& m);
// Answers from a queue, then with the default button when the queue is empty.
void queueResponses(std::vector<IMessageBox::Response> responses);

std::vector<ShownMessage> shownMessages();
void clearShownMessages();

}  // namespace ITesting
