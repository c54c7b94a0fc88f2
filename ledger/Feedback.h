// The feedback page: the user's suggestion sent as a mail to the feedback mailbox.
#pragma once

#include "runtime/Events.h"

namespace ledger {

// Click of `按钮提交`: checks the form in this order (network, suggestion,
// contact unless anonymous) and reports the first fault with a box; then,
// when the feedback account is configured, sends the mail and reports whether
// it went out. The window stays responsive while the network is used, with
// the submit button disabled.
void SubmitFeedback(const runtime::EventArgs& args);

// Click of `选择框匿名`: hides the contact box and its hint while checked.
void OnAnonymousToggled(const runtime::EventArgs& args);

// Makes the mail go to this port of the feedback server instead of the SMTP
// default (tests); 0 restores the default.
void OverrideFeedbackPort(int port);

}  // namespace ledger
