// The two sides of a battle: the combatant record of each side in the game
// state, the opponent stat rows and move table the records are filled from,
// and the player data read when a battle starts. Every family that fights
// (the battle overlay and add-on, the battle core, the enemy modules, the main
// segment) addresses the records at their fixed places, so the layout below
// is binding. Offsets are from the start of a record or row; all data is
// big-endian.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::combatant {

// combatant_record: combatant_a (the player's side) and combatant_b right after it.
inline constexpr uint32_t kRecordSize = 0x39C;
static_assert(sym::combatant_b == sym::combatant_a + kRecordSize);

// Gauges (s16).
inline constexpr uint32_t kHpMax = 0x00;
inline constexpr uint32_t kHp = 0x02;        // the fighter falls below 1
inline constexpr uint32_t kPowerMax = 0x04;  // a power level times 100
inline constexpr uint32_t kPower = 0x06;
inline constexpr uint32_t kStaminaMax = 0x08;
inline constexpr uint32_t kStamina = 0x0A;
// Rates (f32).
inline constexpr uint32_t kMotionRate = 0x10;  // recomposed every frame from kBaseMotionRate
inline constexpr uint32_t kTurnRate = 0x14;    // turn step trunc(128 x rate)
inline constexpr uint32_t kEffectRate = 0x18;  // scaled by status effects 2 and 3
inline constexpr uint32_t kStartRate = 0x1C;
inline constexpr uint32_t kBaseMotionRate = 0x20;
inline constexpr uint32_t kSavedEffectRate = 0x24;  // kEffectRate while effect 2 or 3 runs
inline constexpr uint32_t kDrainCounter = 0x2C;     // u8: stamina drain frames
inline constexpr uint32_t kPulse = 0x2D;            // u8
// Flag words (u32) and their copies taken when a linked action starts.
inline constexpr uint32_t kFlags = 0x30;
inline constexpr uint32_t kFlagsAtLink = 0x34;
inline constexpr uint32_t kTraceWord = 0x36;  // u16, read by the battle traces
inline constexpr uint32_t kFlags2 = 0x38;
inline constexpr uint32_t kFlags2AtLink = 0x3C;
// Flag word bits.
inline constexpr uint32_t kFlagDownMask = 0x60000000u;  // bits 29-30: both clear while standing
inline constexpr uint32_t kFlagBit31 = 0x80000000u;
inline constexpr uint32_t kFlagEffectStanceMask = 0x1E000000u;                   // bits 25-28: stance field of effect 0
inline constexpr uint32_t kFlagLinkRunning = 0x01000000u;                        // bit 24
inline constexpr uint32_t kFlagLinkReady = 0x00800000u;                          // bit 23
inline constexpr uint32_t kFlagStanceShift = 21, kFlagStanceMask = 0x00600000u;  // bits 21-22; 3 is mirrored
inline constexpr uint32_t kMirroredStance = 3;
inline constexpr uint32_t kFlagLinkCodeShift = 16, kFlagLinkCodeMask = 0x00070000u;  // bits 16-18
inline constexpr uint32_t kFlagGaitShift = 13, kFlagGaitMask = 0x0000E000u;          // bits 13-15
inline constexpr uint32_t kFlagOpening = 0x00000080u;                                // bit 7
inline constexpr uint32_t kFlagDownShift = 29, kDownLying = 1, kDownFinished = 3;
inline constexpr uint32_t kFlagEffectStanceShift = 25;                             // kFlagEffectStanceMask as a field
inline constexpr uint32_t kFlagEndPoseShift = 19, kFlagEndPoseMask = 0x00180000u;  // bits 19-20: end-pose kind
inline constexpr uint32_t kFlagHoldMask = 0x00000300u, kFlagHoldExtraMask = 0x00000C00u;      // bits 8-9 and 10-11
inline constexpr uint32_t kFlagSpecialStanceShift = 3, kFlagSpecialStanceMask = 0x00000018u;  // bits 3-4
// Link codes of bits 16-18.
inline constexpr uint32_t kLinkStarter = 2, kLinkJoined = 4, kLinkRequested = 5;
// Action bits of the second flag word.
inline constexpr uint32_t kFlags2ActionMask = 0xF0000000u;  // bits 28-31
// Pending losses the HUD counts down and the values it shows (s16).
inline constexpr uint32_t kPendingHpLoss = 0x40;
inline constexpr uint32_t kPendingStaminaLoss = 0x42;
inline constexpr uint32_t kPendingPowerLoss = 0x44;
inline constexpr uint32_t kShownHp = 0x46;
inline constexpr uint32_t kStaminaBarValue = 0x48;
inline constexpr uint32_t kShownStamina = 0x4A;
inline constexpr uint32_t kShownPower = 0x4C;
// Composed and base values (u16 unless noted).
inline constexpr uint32_t kOffence = 0x4E;  // composed every frame
inline constexpr uint32_t kDefence = 0x50;  // composed every frame
inline constexpr uint32_t kSpeed = 0x52;
inline constexpr uint32_t kReflex = 0x54;
inline constexpr uint32_t kPulseValue = 0x56;  // s16
inline constexpr uint32_t kBaseOffence = 0x58;
inline constexpr uint32_t kBaseDefence = 0x5A;
inline constexpr uint32_t kBaseReflex = 0x5C;
inline constexpr uint32_t kPowerGained = 0x5E;    // s16, this frame
inline constexpr uint32_t kStaminaGained = 0x60;  // s16, this frame
inline constexpr uint32_t kPowerRecoveryRate = 0x62;
inline constexpr uint32_t kStaminaRecoveryRate = 0x64;
inline constexpr uint32_t kPowerRecoveryRemainder = 0x66;
inline constexpr uint32_t kStaminaRecoveryRemainder = 0x68;
// Six-entry sets: + 2i, i = 0..5.
inline constexpr uint32_t kFirstValues = 0x6A;   // u16
inline constexpr uint32_t kSecondValues = 0x76;  // u16
inline constexpr uint32_t kFirstLevels = 0x82;   // s16, 1..cap
inline constexpr uint32_t kSecondLevels = 0x8E;  // s16, 1..cap
inline constexpr uint32_t kSetEntries = 6;
inline constexpr uint32_t kDamageLeft = 0x9A;       // u16: 3/10 of it becomes pending HP loss
inline constexpr uint32_t kOtherDamageLeft = 0x9C;  // u16
inline constexpr uint32_t kStatusCounter = 0x9E;    // u16: 0xFFFF on a knocked-out record
inline constexpr uint32_t kRateBoost = 0xA0;        // s16: 50 while effect 4 or 5 runs
inline constexpr uint32_t kBehaviourBytes = 0xA2;   // 4 x u8
inline constexpr uint32_t kStatusBits = 0xA6;       // u8
inline constexpr uint32_t kStatusOffenceUp = 0x01, kStatusOffenceDown = 0x02, kStatusDefenceUp = 0x04,
                          kStatusDefenceDown = 0x08, kStatusRateDown = 0x10, kStatusRateUp = 0x20;
// Move slots: 6 bytes at +0xA8 + 6k for move index k = 0..85.
inline constexpr uint32_t kMoveSlots = 0xA8;
inline constexpr uint32_t kMoveSlotSize = 6;
inline constexpr uint32_t kMoveCount = 86;
inline constexpr uint32_t kSlotUsable = 0;  // u8, non-zero when usable
inline constexpr uint32_t kSlotCarried1 = 1;
inline constexpr uint32_t kSlotValue = 2;  // s16; negative: listed but unusable
inline constexpr uint32_t kSlotCleared4 = 4;
inline constexpr uint32_t kSlotCarried5 = 5;
// Status effects i = 0..5 (s16, + 2i).
inline constexpr uint32_t kEffectTimers = 0x2AC;
inline constexpr uint32_t kEffectTriggers = 0x2B8;
inline constexpr uint32_t kEffectLevels = 0x2C4;
inline constexpr uint32_t kEffectCount = 6;
// Action and hit bookkeeping (u8 unless noted).
inline constexpr uint32_t kLinkFlagsByte = 0x2D0;
inline constexpr uint32_t kAttributeLowByte = 0x2D1;
inline constexpr uint32_t kMoveRow = 0x2D4;  // ptr: the current move's battle_move_table row
inline constexpr uint32_t kActionState = 0x2D8;
inline constexpr uint32_t kMoveIndex = 0x2D9;
inline constexpr uint32_t kHitMark = 0x2DA;
inline constexpr uint32_t kExchangeMark = 0x2DB;
inline constexpr uint32_t kLinkCleared = 0x2DD;
inline constexpr uint32_t kContactActive = 0x2DE;
inline constexpr uint32_t kZoneCount = 0x2DF;
inline constexpr uint32_t kZoneCodes = 0x2E0;  // 8 x u8
inline constexpr uint32_t kZoneCodesMax = 8;
inline constexpr uint32_t kContactState = 0x2E8;  // 0 none, 1 collecting, 2 collected, 3 resolved
inline constexpr uint32_t kZoneMask = 0x2F0;
inline constexpr uint32_t kReactionMark = 0x2F1;
inline constexpr uint32_t kActionFactor = 0x2EC;  // f32, 1.0 when a fighter starts or acts
inline constexpr uint32_t kContactValue = 0x2F4;  // f32
inline constexpr uint32_t kKnockOutMark = 0x2F8;  // 5 on a knocked-out record
inline constexpr uint32_t kStanceBase = 0x2F9;
inline constexpr uint32_t kHitEvent = 0x2FA;  // 1 collect the move zones, 2 show the pending HP loss
inline constexpr uint32_t kLinksBoth = 0x2FB;
inline constexpr uint32_t kLinksActing = 0x2FC;
inline constexpr uint32_t kHitsLanded = 0x2FD;
inline constexpr uint32_t kPowerAtLink = 0x300;    // s16
inline constexpr uint32_t kStaminaAtLink = 0x302;  // s16
inline constexpr uint32_t kResolvedHits = 0x304;
inline constexpr uint32_t kClearedAtStart = 0x30C;               // u8
inline constexpr uint32_t kLevelFactor = 0x308;                  // f32, 1.0 to 2.0
inline constexpr uint32_t kFullPowerFrames = 0x30E;              // u16
inline constexpr uint32_t kFacingTolerance = 0x310;              // s16 angle units
inline constexpr uint32_t kFaceOffOrStaminaLossPercent = 0x312;  // s16
inline constexpr uint32_t kStartCleared32E = 0x32E;              // s16, cleared when a fighter starts
inline constexpr uint32_t kStartCleared330 = 0x330;              // s16, cleared when a fighter starts
inline constexpr uint32_t kSavedHandler = 0x324;                 // ptr
inline constexpr uint32_t kGestureState = 0x328;
inline constexpr uint32_t kGestureFrames = 0x329;
inline constexpr uint32_t kGestureAngle = 0x32A;  // s16
inline constexpr uint32_t kZoneSwapMode = 0x332;
inline constexpr uint32_t kStatRow = 0x334;     // ptr: the record's battle_stat_rows row
inline constexpr uint32_t kItemCounts = 0x338;  // u8 per item j + 1, j = 0..44 (low 7 bits)
inline constexpr uint32_t kItemCountEntries = 45;
inline constexpr uint32_t kSkillLevel = 0x374;
inline constexpr uint32_t kLinkEndMark = 0x375;
inline constexpr uint32_t kBehaviourByte = 0x384;
inline constexpr uint32_t kMoveGroupCounts = 0x385;  // 11 x u8
inline constexpr uint32_t kMoveGroups = 11;
inline constexpr uint32_t kSpecialStance = 0x390;
inline constexpr uint32_t kSettleCleared1 = 0x391;
inline constexpr uint32_t kBodyContactCode = 0x392;
inline constexpr uint32_t kSettleCleared3 = 0x393;
inline constexpr uint32_t kStatRowIndex = 0x395;
inline constexpr uint32_t kEffectStanceCountdown = 0x396;
inline constexpr uint32_t kPowerStall = 0x398;
inline constexpr uint32_t kPlayerControlled = 0x399;  // 100 for player-controlled records

// The battle core's names of record fields (several alias the names above).
inline constexpr uint32_t kGripState = 0x2DE;       // u8 of a grab (kContactActive)
inline constexpr uint32_t kHitCodeCount = 0x2DF;    // u8 (kZoneCount)
inline constexpr uint32_t kHitCodes = 0x2E0;        // 8 x u8 (kZoneCodes)
inline constexpr uint32_t kGrabHitState = 0x2E8;    // u8 (kContactState)
inline constexpr uint32_t kGrabSpeed = 0x2EC;       // f32 (kActionFactor)
inline constexpr uint32_t kGrabWindow = 0x2F4;      // f32 (kContactValue)
inline constexpr uint32_t kHitLevel = 0x2F8;        // u8, 1-6 (kKnockOutMark)
inline constexpr uint32_t kImpactByte = 0x2FA;      // u8: 1 when an impact or strike lands (kHitEvent)
inline constexpr uint32_t kActionRating = 0x2FF;    // u8 kept by the action message
inline constexpr uint32_t kLyingCounter = 0x312;    // s16, also the timed-strike counter
inline constexpr uint32_t kReferencePoint = 0x314;  // 3 x f32: strike, contact or grip point
inline constexpr uint32_t kHitDirection = 0x320;    // u8, 0-3
inline constexpr uint32_t kHitZone = 0x321;         // u8, 0-2; 4 for the special reaction
inline constexpr uint32_t kBlowDone = 0x32C;        // u8 of a grab
inline constexpr uint32_t kStrikeRepeat = 0x32D;    // u8
inline constexpr uint32_t kPushFrames = 0x365;      // u8
inline constexpr uint32_t kPushVector = 0x368;      // 3 x f32
inline constexpr uint32_t kBlowRepeat = 0x374;      // s8: repeat count of a grab's, reaction's or strike's blows
inline constexpr uint32_t kComboPosition = 0x375;   // u8 (kLinkEndMark)
inline constexpr uint32_t kComboLength = 0x376;     // u8
inline constexpr uint32_t kComboRecording = 0x377;  // u8
inline constexpr uint32_t kComboMoves = 0x378;      // u8 per combo entry
inline constexpr uint32_t kComboCursor = 0x380;     // word
inline constexpr uint32_t kLearnedLow = 0x385, kLearnedMiddle = 0x388, kLearnedHigh = 0x38B;  // u8 counts
inline constexpr uint32_t kSpecialAction = 0x390;       // u8 (kSpecialStance)
inline constexpr uint32_t kHoldStrength = 0x396;        // u8 of a hold-4 request
inline constexpr uint32_t kTrainingSkipMask = 0x397;    // u8: action attributes training skips
inline constexpr uint32_t kActionTraining = 0x6A;       // 6 x u16 (kFirstValues)
inline constexpr uint32_t kDefenceTraining = 0x76;      // 6 x u16 (kSecondValues)
inline constexpr uint32_t kActionLevels = 0x82;         // 6 x u16 from 1 (kFirstLevels)
inline constexpr uint32_t kDefenceLevels = 0x8E;        // 6 x u16 from 1 (kSecondLevels)
inline constexpr uint32_t kLastItemDamage = 0x9A;       // u16 (kDamageLeft)
inline constexpr uint32_t kTimedStatus1 = 0x9E;         // u16 frames left (kStatusCounter)
inline constexpr uint32_t kTimedStatus2 = 0xA0;         // u16 frames left (kRateBoost)
inline constexpr uint32_t kItemSusceptibility = 0xA2;   // 4 x u8 percent (kBehaviourBytes)
inline constexpr uint32_t kItemEffectBits = 0xA6;       // u8 (kStatusBits)
inline constexpr uint32_t kBodyPartStates = 0x2B8;      // 6 x s16; negative: hurt (kEffectTriggers)
inline constexpr uint32_t kHudFlags = 0x2D0;            // u8: 0x10 hides the side's gauges (kLinkFlagsByte)
inline constexpr uint32_t kMoveGaugeAtStart = 0x300;    // u16 (kPowerAtLink)
inline constexpr uint32_t kMoveSecondGauge = 0x302;     // u16 (kStaminaAtLink)
inline constexpr uint32_t kItemCountBase = 0x337;       // u8 per item n = 1..45, bits 0-6
// Flag word fields of the battle core's names.
inline constexpr uint32_t kFlagFollower = 0x00001000u;                               // bit 12
inline constexpr uint32_t kFlagStepModeShift = 13, kFlagStepModeMask = 0x0000E000u;  // bits 13-15
inline constexpr uint32_t kFlagModeShift = 16, kFlagModeMask = 0x00070000u;          // bits 16-18
inline constexpr uint32_t kFlagTurnedShift = 19, kFlagTurnedMask = 0x00180000u;      // bits 19-20
inline constexpr uint32_t kFlagHoldModeShift = 25, kFlagHoldModeMask = 0x1E000000u;  // bits 25-28
inline constexpr uint32_t kFlagPartnerBit = 0x01000000u;                             // bit 24
inline constexpr uint32_t kFlagGetUpFacing = 0x00000080u;                            // bit 7
inline constexpr uint32_t kFlags2MenuHalf = 0x10000000u, kFlags2MenuSet = 0x80000000u;  // bits 28 and 31

// battle_stat_rows: 41 rows of 160 bytes in the battle overlay's data.
inline constexpr uint32_t kStatRowSize = 160;
inline constexpr uint32_t kStatRowCount = 41;
inline constexpr uint32_t kRowRewards = 0x00;  // 6 x u16: offence, defence, speed, reflex, HP, stamina
inline constexpr uint32_t kRowOffenceCap = 0x0C, kRowOffencePercent = 0x0E;
inline constexpr uint32_t kRowDefenceCap = 0x10, kRowDefencePercent = 0x12;
inline constexpr uint32_t kRowReflexCap = 0x14, kRowReflexBonus = 0x16;
inline constexpr uint32_t kRowSpeedCap = 0x18, kRowSpeedBonus = 0x1A;
inline constexpr uint32_t kRowHpCap = 0x1C, kRowHpPercent = 0x1E;
inline constexpr uint32_t kRowStaminaCap = 0x20, kRowStaminaBonus = 0x22;
inline constexpr uint32_t kRowPowerLevelCap = 0x24, kRowPowerLevelBonus = 0x25;
inline constexpr uint32_t kRowLowMoveValue = 0x26;  // move value of moves 0-33
inline constexpr uint32_t kRowFirstCaps = 0x27, kRowFirstBonuses = 0x2D;
inline constexpr uint32_t kRowSecondCaps = 0x33, kRowSecondBonuses = 0x39;
inline constexpr uint32_t kRowEffectLevels = 0x40;  // 6 x s16
inline constexpr uint32_t kRowSideStyle = 0x4C;
inline constexpr uint32_t kRowFighterKind = 0x4E;                                // u16
inline constexpr uint32_t kRowPowerRecovery = 0x50, kRowStaminaRecovery = 0x51;  // s8
inline constexpr uint32_t kRowFacingTolerance = 0x52;                            // s16
inline constexpr uint32_t kRowZoneSwapMode = 0x54;
inline constexpr uint32_t kRowBehaviourByte = 0x55;
inline constexpr uint32_t kRowFlag56 = 0x56;           // read by opponent_row_flag56
inline constexpr uint32_t kRowBehaviourBytes = 0x57;  // 4 x u8
inline constexpr uint32_t kRowListedMoves = 0x66;     // 29 x u8
inline constexpr uint32_t kRowListedValues = 0x83;    // 29 x u8; 200 and above: listed, unusable (200 - v)
inline constexpr uint32_t kRowListedSlots = 29;
inline constexpr uint32_t kEmptyListedMove = 87;
inline constexpr uint32_t kUnusableValueBase = 200;

// battle_move_table: 28-byte rows in main-segment data, one per move index.
inline constexpr uint32_t kMoveTableRowSize = 28;
inline constexpr uint32_t kMoveStaminaCost = 6;
inline constexpr uint32_t kMoveClass = 9;
inline constexpr uint32_t kMoveScalingSlot = 10;
inline constexpr uint32_t kMoveTallyZones = 11;
inline constexpr uint32_t kMoveZones = 12;
inline constexpr uint32_t kMoveReactionKind = 16;
inline constexpr uint32_t kMoveNameRecord = 0x00;  // word: a record whose first word is the name text
inline constexpr uint32_t kMoveLearnIndex = 0x0A;
inline constexpr uint32_t kMoveActionMask = 0x0B;   // bit k = attribute k
inline constexpr uint32_t kMoveDefenceMask = 0x0C;  // bit k = attribute k
inline constexpr uint32_t kMoveLearnThreshold = 0x0E;
inline constexpr uint32_t kMoveKind = 0x10;        // reaction kind 7-10 of moves 65-77
inline constexpr uint32_t kMoveGrabSpeed = 0x12;   // u16, hundredths
inline constexpr uint32_t kMoveLearnDifficulty = 0x14;

inline constexpr uint32_t move_row(uint32_t move) { return sym::battle_move_table + kMoveTableRowSize * move; }

// Game-state fields that pick the records.
inline constexpr uint32_t kLivePtr = sym::game_state + 0xDC;             // side A's fighter process
inline constexpr uint32_t kOpponentFighterPtr = sym::game_state + 0xEC;  // side B's fighter process

// Game-state fields the battle reads.
inline constexpr uint32_t kDifficulty = sym::game_state + 0x1D;         // u8: 0, 1 or 2
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;           // u16: the scene's module code
inline constexpr uint32_t kFrameCounter = sym::game_state + 0x30;       // u16, counted once per frame
inline constexpr uint32_t kPlayerActorRef = sym::game_state + 0x444;    // side A's animation node
inline constexpr uint32_t kOpponentActorRef = sym::game_state + 0x448;  // side B's animation node
inline constexpr uint32_t kNodeStyle = 0x75;                            // u8 of an animation node: fighting style 0-3

// A fighter process's animation node (word +0x5C) and the node's special-hit
// mark, raised from 2 to 3 when a contact or special state is resolved.
inline constexpr uint32_t kFighterNode = 0x5C;
inline constexpr uint32_t kNodeSpecialHitMark = 0x9C;  // u8

// Player attribute blocks (u16 fields unless noted): side A's is
// sym::player_attributes, side B's in the two-player modes sym::player_attributes_second.
inline constexpr uint32_t kAttrHpMax = 0x00;
inline constexpr uint32_t kAttrHp = 0x02;
inline constexpr uint32_t kAttrStaminaMax = 0x08;
inline constexpr uint32_t kAttrPowerLevel = 0x0E;
inline constexpr uint32_t kAttrLevels = 0x10;  // 12 x u16: first set +0x10..+0x1A, second set +0x1C..+0x26
inline constexpr uint32_t kAttrValues = 0x28;  // 12 x u16
inline constexpr uint32_t kAttrOffence = 0x40;
inline constexpr uint32_t kAttrDefence = 0x42;
inline constexpr uint32_t kAttrSpeed = 0x44;
inline constexpr uint32_t kAttrReflex = 0x46;
inline constexpr uint32_t kAttrLevel = 0x48;
inline constexpr uint32_t kAttrEffectLevels = 0x56;    // 6 x u16
inline constexpr uint32_t kAttrBehaviourBytes = 0x62;  // 4 x u8
inline constexpr uint32_t kAttrStanceBase = 0x8C;      // u8
// The player's bonus levels (u8): base offence and defence bonus, and the
// earned bonus that one-sided lost battles raise.
inline constexpr uint32_t kAttrOffenceBonus = 0x88;
inline constexpr uint32_t kAttrDefenceBonus = 0x89;
inline constexpr uint32_t kAttrEarnedOffenceBonus = 0x166;
inline constexpr uint32_t kAttrEarnedDefenceBonus = 0x167;
// Lifetime linked-action totals (u16) and hit ratios (u8, percent), added to
// when a battle ends: with the player acting and with an opponent acting, and
// of those the ones in which the acting side's move hit.
inline constexpr uint32_t kAttrLinksActing = 0x66;
inline constexpr uint32_t kAttrLinksOpponent = 0x74;
inline constexpr uint32_t kAttrHitsActing = 0x82;
inline constexpr uint32_t kAttrHitsOpponent = 0x84;
inline constexpr uint32_t kAttrHitRatio = 0x86;
inline constexpr uint32_t kAttrOpponentHitRatio = 0x87;
// The player's hit tallies per zone (6 x u16, each at most 9999): hits given
// while side A acts and hits taken while side B acts.
inline constexpr uint32_t kAttrHitsGiven = 0x68;
inline constexpr uint32_t kAttrHitsTaken = 0x76;
inline constexpr uint32_t kHitTallyMax = 9999;
// The item rows of sym::player_attributes: 8 bytes, the row of item j + 1 at
// + kAttrItemRows + 8j, its count byte at + 4.
inline constexpr uint32_t kAttrItemRows = 0x3C4;
inline constexpr uint32_t kAttrItemRowSize = 8;
inline constexpr uint32_t kAttrItemCount = 4;
// The player move tables (sym::ability_table, side B's sym::ability_table_second):
// 86 move slots laid out as the record's.
inline constexpr uint32_t kPlayerMoveTableSize = kMoveCount * kMoveSlotSize;
// battle_series_block: the series mode byte (0 outside a series).
inline constexpr uint32_t kSeriesMode = 0x16;

// The record of a fighter process: side A's for the live process.
inline uint32_t record_of(const Guest& g, uint32_t fighter) {
    return fighter == g.u32(kLivePtr) ? sym::combatant_a : sym::combatant_b;
}
// The other side's record.
inline constexpr uint32_t other_record(uint32_t record) {
    return record == sym::combatant_a ? sym::combatant_b : sym::combatant_a;
}
// The acting record of a linked action: side B's while battle_acting_side is non-zero.
inline uint32_t acting_record(const Guest& g) {
    return g.u8(sym::battle_acting_side) != 0 ? sym::combatant_b : sym::combatant_a;
}

// Zone bits: bits 2-3 and 4-5 are pairs whose bits swap in the mirrored stance.
inline constexpr uint32_t mirror_zone_bits(uint32_t bits) {
    return (bits & 0x03u) | ((bits & 0x04u) << 1) | ((bits & 0x08u) >> 1) | ((bits & 0x10u) << 1) |
           ((bits & 0x20u) >> 1);
}
// The stance bits 21-22 of a record's flag word.
inline uint32_t stance(const Guest& g, uint32_t record) {
    return (g.u32(record + kFlags) & kFlagStanceMask) >> kFlagStanceShift;
}
inline bool mirrored(const Guest& g, uint32_t record) { return stance(g, record) == kMirroredStance; }

}  // namespace game::combatant
