/*
 * Gives each Icon its name by slicing one concatenated string: the enum value indexes kNameStart
 * for the name's offset in kNameBlock and kNameLength for its length. The three tables must be
 * kept in step and in enum order, so adding an icon means appending its name to the block and one
 * entry to each array.
 */
#include "tavok_icons/icon.h"

namespace tavok_icons {
namespace {

// Every name, concatenated in enum order; the two tables below index into it.
constexpr std::string_view kNameBlock =
    "filefolderfolder_opensaveopenplusminusxcheckedit"
    "trashchevron_upchevron_downchevron_leftchevron_righthomesearchinfowarningerror"
    "bellsettingsmoreplaypausestopskip_backskip_forwardrewindfast_forward"
    "volumevolume_muterepeatshufflerecordequalizercameragaugeimagemusic"
    "filmarchivecodefile_textlinkfontgridrowstablecolumns"
    "globemountainleafuserdropletclockpowermailkeyboardpalette"
    "lockkeymonitorsparklemicmousecloudmoonrefreshpuzzle"
    "copymoveeyedroppermarqueebucketbrusherasergradientwandlasso"
    "polygontypestampbandagepenlayersselect_allexpandcontractscissors"
    "pasteduplicatecroptrimmaskinvertmirrormirror_vsquarecircle"
    "rounded_squarestarhexagonlineflattenrotate_cwrotate_ccwshadowbrightnesscontrast"
    "color_wheelblurlevelscurvesegmentheartupscalelist_prevlist_nexteye";

// Both arrays are sized kIconCount: more initializers than that fail to compile, and fewer leave
// the trailing entries zero.
constexpr std::array<std::uint8_t, kIconCount> kNameLength{
    4,  6, 11, 4,  4,  4,  5, 1,  5, 4, 5,  10, 12, 12, 13, 4, 6, 4, 7, 5, 4, 8, 4, 4,
    5,  4, 9,  12, 6,  12, 6, 11, 6, 7, 6,  9,  6,  5,  5,  5, 4, 7, 4, 9, 4, 4, 4, 4,
    5,  7, 5,  8,  4,  4,  7, 5,  5, 4, 8,  7,  4,  3,  7,  7, 3, 5, 5, 4, 7, 6, 4, 4,
    10, 7, 6,  5,  6,  8,  4, 5,  7, 4, 5,  7,  3,  6,  10, 6, 8, 8, 5, 9, 4, 4, 4, 6,
    6,  8, 6,  6,  14, 4,  7, 4,  7, 9, 10, 6,  10, 8,  11, 4, 6, 5, 7, 5, 7, 9, 9, 3,
};

// Each start is the previous start plus the previous length: 0 + 4 = 4, then 4 + 6 = 10, then 10 +
// 11 = 21.
constexpr std::array<std::uint16_t, kIconCount> kNameStart{
    0,   4,   10,  21,  25,  29,  33,  38,  39,  44,  48,  53,  63,  75,  87,  100, 104, 110,
    114, 121, 126, 130, 138, 142, 146, 151, 155, 164, 176, 182, 194, 200, 211, 217, 224, 230,
    239, 245, 250, 255, 260, 264, 271, 275, 284, 288, 292, 296, 300, 305, 312, 317, 325, 329,
    333, 340, 345, 350, 354, 362, 369, 373, 376, 383, 390, 393, 398, 403, 407, 414, 420, 424,
    428, 438, 445, 451, 456, 462, 470, 474, 479, 486, 490, 495, 502, 505, 511, 521, 527, 535,
    543, 548, 557, 561, 565, 569, 575, 581, 589, 595, 601, 615, 619, 626, 630, 637, 646, 656,
    662, 672, 680, 691, 695, 701, 706, 713, 718, 725, 734, 743,
};

} // namespace

std::string_view name(Icon icon) {
  const auto i = static_cast<std::size_t>(icon);
  // operator[] does no range check, so icon must be a valid enumerator below kIconCount.
  return kNameBlock.substr(kNameStart[i], kNameLength[i]);
}

} // namespace tavok_icons
