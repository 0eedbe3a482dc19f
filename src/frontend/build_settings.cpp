#include "frontend/build_settings.h"

// The build passes these in (src/CMakeLists.txt); the defaults keep a bare compile working.
#ifndef CURBSIDE_STORE_HOST
#define CURBSIDE_STORE_HOST "store.curbside.example"
#endif
#ifndef CURBSIDE_PUBLISHER_ID
#define CURBSIDE_PUBLISHER_ID "Curbside+Games"
#endif
#ifndef CURBSIDE_APP_ID
#define CURBSIDE_APP_ID "com.curbsidegames.curbside"
#endif
#ifndef CURBSIDE_FEEDBACK_ADDRESS
#define CURBSIDE_FEEDBACK_ADDRESS "feedback@curbside.example"
#endif

namespace curbside::build_settings {

const std::string_view StoreHost = CURBSIDE_STORE_HOST;
const std::string_view PublisherId = CURBSIDE_PUBLISHER_ID;
const std::string_view AppId = CURBSIDE_APP_ID;
const std::string_view FeedbackAddress = CURBSIDE_FEEDBACK_ADDRESS;

}  // namespace curbside::build_settings
