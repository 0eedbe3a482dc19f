// Settings fixed per build (CMake cache variables CURBSIDE_STORE_HOST, CURBSIDE_PUBLISHER_ID,
// CURBSIDE_APP_ID and CURBSIDE_FEEDBACK_ADDRESS): where the main menu's store links and
// feedback mail go.
#pragma once

#include <string_view>

namespace curbside::build_settings {

// The host name of the app store's web pages.
extern const std::string_view StoreHost;
// The publisher's name as the store knows it, with "+" between its words.
extern const std::string_view PublisherId;
// The game's identifier in the store.
extern const std::string_view AppId;
// The address that receives feedback mails.
extern const std::string_view FeedbackAddress;

}  // namespace curbside::build_settings
