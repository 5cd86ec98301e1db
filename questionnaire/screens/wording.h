// The questionnaire's own wording: every name, title and sentence it shows
// that is not a fixed prompt. Lengths are exact; the layout depends on them.
// All names, titles, publishers and addresses here are invented.
#pragma once

#include <span>
#include <string_view>

namespace adq::wording {

// Title, in two halves shown on two centred rows of the credits screen; joined
// by one blank they are the title strip's text.
inline constexpr std::string_view kTitleFirstHalf = "The Merriwold Adult Attention";
inline constexpr std::string_view kTitleSecondHalf = "Deficit Disorder Screening Questionnaire";

// Credits screen.
inline constexpr std::string_view kAuthors = "by Dr. Augustin Brinmoor and Dr. Celestine R. Haskel";
inline constexpr std::string_view kNotice = "Copyright (c) 1993";
inline constexpr std::string_view kBookPossessive = "Dr. Brinmoor's and Dr. Haskel's book";
inline constexpr std::string_view kBookTitle = "_The_Scattered_Compass_";
inline constexpr std::string_view kPublisher = "from Orrinfel Press";
inline constexpr std::string_view kAddressee = "Celestine R. Haskel, M.D.";
inline constexpr std::string_view kStreet = "41 Wren Lane";
inline constexpr std::string_view kTown = "Pellsburne, VT 05879";
inline constexpr std::string_view kProgrammer = "Jory Wexcomb";
inline constexpr std::string_view kProgrammerStreet = "1187 Sorrel Road";
inline constexpr std::string_view kProgrammerTown = "Tillingmarsh, OR 97481";

// Introduction: the disclaimer, first line indented by three blanks.
inline constexpr std::string_view kDisclaimer[] = {
    "   These criteria are offered only as suggestions. They arise from",
    "the authors' clinical experience with the symptoms most often met",
    "in adults with the disorder. As yet they have not been validated by",
    "field trials. They are meant to be taken as a clinical guide only",
    "and not as a substitute for a careful diagnosis.",
};

// The note, on the introduction and on every criterion screen. The first line
// begins "NOTE:", the second is indented by six blanks.
inline constexpr std::string_view kNote[] = {
    "NOTE: Count a criterion as met only if the behavior is considerably",
    "      more frequent than is usual in persons of the same mental age.",
};

// Heading of condition A on the criterion screens: "A.  ..." and a four-blank indent.
inline constexpr std::string_view kConditionAHeading[] = {
    "A.  A chronic disturbance in which at least twelve of the following",
    "    are present:",
};

// The twenty criteria, each as its lines: a statement of one to three
// lines, the first "    1.  ..." (the number's period is the sixth
// character), an empty line, then a commentary of two to seven lines whose
// first line starts with eight blanks. No line is longer than 69.
inline constexpr std::string_view kCriterion1[] = {
    "    1.  A sense of underachievement, of falling short of your goals,",
    "whatever you may actually have accomplished.",
    "",
    "        Many adults with the disorder have done well by any outside",
    "measure, yet feel they never reached what they were capable of.",
    "Friends may call them successful while they privately think",
    "\"I could have done so much more.\" The gap between hope and result",
    "weighs on them, and is often the first thing they mention.",
};
inline constexpr std::string_view kCriterion2[] = {
    "    2.  Difficulty getting and staying organized.",
    "",
    "        Papers pile up, bills are paid late, keys and glasses go",
    "missing, and appointments are forgotten or double-booked. You may",
    "have tried one system after another, each abandoned within weeks.",
    "Others may see you as careless, but the trouble is not a lack of",
    "caring; keeping track of many small things takes a steady attention",
    "that does not come easily. Many describe their home or desk as",
    "\"organized chaos\" that only they can find their way through.",
};
inline constexpr std::string_view kCriterion3[] = {
    "    3.  Chronic procrastination, or trouble getting started on tasks.",
    "",
    "        Tasks that seem large or dull are put off again and again,",
    "often until the last moment. The delay is rarely laziness; starting",
    "simply feels hard, and worry grows while the task waits.",
};
inline constexpr std::string_view kCriterion4[] = {
    "    4.  Many projects going at once, with trouble following through,",
    "so that few of them are ever finished.",
    "",
    "        A new idea is exciting and you throw yourself into it, but",
    "interest fades once the novelty wears off. Half-painted rooms,",
    "abandoned courses and unsent letters pile up, each begun in earnest.",
};
inline constexpr std::string_view kCriterion5[] = {
    "    5.  A tendency to say what comes to mind without regard for",
    "timing, tact or the setting you are in.",
    "",
    "        Remarks slip out before you have weighed them, in meetings,",
    "at dinner or with people you hardly know. You may be frank and lively",
    "company, yet later wish you had waited a moment before speaking.",
};
inline constexpr std::string_view kCriterion6[] = {
    "    6.  A frequent search for strong stimulation and excitement.",
    "",
    "        Ordinary days can feel flat, so you may seek out noise,",
    "speed, crowds, arguments or sudden changes of plan. Intense",
    "experience sharpens the mind for a while and quiets an inner unease.",
};
inline constexpr std::string_view kCriterion7[] = {
    "    7.  A tendency to become bored easily.",
    "",
    "        Routine work, long conversations, lectures and waiting in",
    "line can feel almost painful. Your attention slips away, you fidget",
    "or daydream, and you may reach for something new to do just to escape",
    "the dullness. This is not a lack of interest in life; the mind simply",
    "needs more to engage it than an ordinary moment offers. Boredom of",
    "this kind can lead to frequent changes of job or hobby.",
};
inline constexpr std::string_view kCriterion8[] = {
    "    8.  Easy distractibility and trouble keeping your attention on",
    "one thing, a tendency to tune out in the middle of a page or a",
    "conversation, and yet at times an ability to focus intensely.",
    "",
    "        Your thoughts wander off while someone is talking, and you",
    "realize you have read the same paragraph three times. Small sounds or",
    "movements pull you away from what you meant to do. Yet when something",
    "truly grips you, you may become so absorbed that hours vanish and you",
    "hardly hear your name. People often call this \"hyperfocus\"; it shows",
    "that the trouble lies in steering attention, not in a lack of it.",
};
inline constexpr std::string_view kCriterion9[] = {
    "    9.  A creative, intuitive bent, quick to see connections.",
    "",
    "        This is not a symptom but a trait many adults with the",
    "disorder share. Minds that jump from one thing to the next often see",
    "links others miss, and may solve a problem by a sudden leap rather",
    "than step by step. Some call it \"thinking sideways\".",
};
inline constexpr std::string_view kCriterion10[] = {
    "   10.  Trouble going through established channels and following the",
    "proper procedure.",
    "",
    "        Forms, rules, queues and chains of command may strike you as",
    "slow and pointless, and you may be tempted to skip steps or go",
    "straight to the person at the top. This is seldom defiance for its",
    "own sake; waiting one's turn and doing things in the set order simply",
    "feel intolerable. At work it can cause friction with colleagues and",
    "supervisors, even when your ideas are good.",
};
inline constexpr std::string_view kCriterion11[] = {
    "   11.  Impatience and a low tolerance of frustration.",
    "",
    "        Delays, slow drivers, long explanations and small setbacks",
    "can provoke sharp irritation. You may find yourself saying",
    "\"Get to the point\" or \"Just let me do it\" more often than you would",
    "like. Frustration flares quickly and usually passes quickly, but",
    "those close to you may feel its heat.",
};
inline constexpr std::string_view kCriterion12[] = {
    "   12.  Impulsiveness, in speech or in action, as in spending money",
    "on a whim, changing plans suddenly, starting new ventures or making",
    "choices without first thinking them through.",
    "",
    "        Acting on the spur of the moment can bring lively results,",
    "but it can also bring debts, broken commitments and regret.",
};
inline constexpr std::string_view kCriterion13[] = {
    "   13.  A tendency to worry needlessly and endlessly, to scan the",
    "horizon for something to fret about, while at other times paying",
    "little or no attention to real dangers.",
    "",
    "        You may lie awake over a small remark yet drive too fast or",
    "ignore a warning sign from your doctor.",
};
inline constexpr std::string_view kCriterion14[] = {
    "   14.  A sense of insecurity and impending doom, alternating with",
    "bouts of high risk-taking.",
    "",
    "        Quiet periods may bring a vague dread that something bad is",
    "about to happen; at other times you court danger almost carelessly.",
};
inline constexpr std::string_view kCriterion15[] = {
    "   15.  Mood swings and low spells, especially when you are",
    "disengaged from a person or a project.",
    "",
    "        Moods can shift within hours, often in response to boredom or",
    "disappointment. Low spells are common and real, and deserve attention",
    "in their own right.",
};
inline constexpr std::string_view kCriterion16[] = {
    "   16.  A sense of restlessness, physical or mental.",
    "",
    "        As an adult you may no longer run about as a child might, but",
    "you still tap your feet, drum your fingers, pace while on the",
    "telephone or find sitting through a film hard. Many describe",
    "\"a hum that never switches off\" inside them. Rest and quiet leisure",
    "can feel oddly uncomfortable.",
};
inline constexpr std::string_view kCriterion17[] = {
    "   17.  A tendency toward addictive behavior.",
    "",
    "        Alcohol, other drugs, gambling, shopping, food or even work",
    "can become a way of calming an unsettled mind or of finding",
    "stimulation. Such habits can take hold fast and be hard to break.",
};
inline constexpr std::string_view kCriterion18[] = {
    "   18.  Chronic problems with self-esteem.",
    "",
    "        Years of being told to try harder, of lost things and missed",
    "chances, often leave a quiet conviction that you are somehow lacking.",
    "Many adults with the disorder have been called lazy, careless or",
    "stupid, and have come to believe it. This low opinion can persist",
    "despite real achievements, and it colors how you meet new challenges.",
    "It is often the result of the disorder, not a flaw of character.",
};
inline constexpr std::string_view kCriterion19[] = {
    "   19.  Inaccurate self-observation.",
    "",
    "        You may find it hard to see how you come across or to judge",
    "your own strengths and weaknesses. Some underrate themselves badly;",
    "others are surprised by their effect on those around them.",
};
inline constexpr std::string_view kCriterion20[] = {
    "   20.  A family history of the disorder, or of manic-depressive",
    "illness, depression, substance abuse or other disorders of impulse",
    "control or mood.",
    "",
    "        The disorder tends to run in families. A parent, brother,",
    "sister or child with similar traits, or with problems of mood or",
    "impulse, makes the picture more likely.",
};

inline constexpr std::span<const std::string_view> kCriteria[] = {
    kCriterion1,  kCriterion2,  kCriterion3,  kCriterion4,  kCriterion5,
    kCriterion6,  kCriterion7,  kCriterion8,  kCriterion9,  kCriterion10,
    kCriterion11, kCriterion12, kCriterion13, kCriterion14, kCriterion15,
    kCriterion16, kCriterion17, kCriterion18, kCriterion19, kCriterion20,
};

// Result screen, conditions B and C: "B.  ..." / "C.  ..." and four-blank indents.
inline constexpr std::string_view kConditionB[] = {
    "B.  You have a childhood history of this disorder. It may not",
    "    have been formally diagnosed, but on looking back its signs",
    "    are clear enough to spot.",
};
inline constexpr std::string_view kConditionC[] = {
    "C.  Your experience is not explained by another medical or",
    "    psychiatric condition.",
};

// Result screen: where the criteria come from. Lines one and three are
// indented by four blanks, line four by twenty-three so that the address
// stands under the addressee named on line three.
inline constexpr std::string_view kSourceNote[] = {
    "    These criteria are from Dr. Augustin Brinmoor and Dr. Celestine R.",
    "Haskel's book, The Scattered Compass (Orrinfel Press, 1993).",
    "    Correspondence to: Celestine R. Haskel, M.D.",
    "                       41 Wren Lane, Pellsburne, VT 05879",
};

}  // namespace adq::wording
