// The system's result codes: 0 for success, the others as the page and the callers see them.
// Each is named once here; the Base64 codec's own small codes live with it.
#pragma once

inline constexpr int kOk = 0;

// Reach the page.
inline constexpr int kMissingArgument = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kNoCertificateChosen = 8;
inline constexpr int kStoreNotOpened = 12;
inline constexpr int kCertificateUnreadable = 21;
inline constexpr int kTemplateRejected = 33;
inline constexpr int kSigningRejected = 34;
inline constexpr int kNodeNotFound = 90;

// Hashing and signing; folded into kSigningRejected by the engine.
inline constexpr int kCertificateNotInStore = 13;
inline constexpr int kHashNotCreated = 14;
inline constexpr int kHashDataFailed = 15;
inline constexpr int kSignatureSizeUnknown = 16;
inline constexpr int kSigningFailed = 17;
inline constexpr int kCancelledByUser = 18;
inline constexpr int kNoKeyProvider = 19;
inline constexpr int kKeyNotAcquired = 20;
inline constexpr int kCertificateMayNotSign = 22;  // its key usage names no signatures

// Schema check; folded into kTemplateRejected by the engine.
inline constexpr int kSchemaParserContextFailed = 114;
inline constexpr int kSchemaNotParsed = 115;
inline constexpr int kValidationContextFailed = 116;
inline constexpr int kSchemaInvalid = 120;
