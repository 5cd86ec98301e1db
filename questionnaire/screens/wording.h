// The questionnaire's own wording: every name, title and sentence it shows
// that is not a fixed prompt. Lengths are exact; the layout depends on them.
// All names, titles, publishers and addresses here are invented.
#pragma once

#include <string_view>

namespace adq::wording {

// Title, in two halves shown on two centred rows of the credits screen; joined
// by one blank they are the title strip's text.
inline constexpr std::string_view kTitleFirstHalf = "The Merriwold Adult Attention";  // 29
inline constexpr std::string_view kTitleSecondHalf = "Deficit Disorder Screening Questionnaire";  // 40

// Credits screen.
inline constexpr std::string_view kAuthors = "by Dr. Hallvard Brinmoor and Dr. Celestine R. Haskel";  // 52: "by ... and ..."
inline constexpr std::string_view kNotice = "Copyright (c) 1993";  // 18: a notice line with a year
inline constexpr std::string_view kBookPossessive = "Dr. Brinmoor's and Dr. Haskel's book";  // 36: the authors' book, possessive form
inline constexpr std::string_view kBookTitle = "_The_Scattered_Compass_";  // 23: "_Words_Joined_By_Underscores_"
inline constexpr std::string_view kPublisher = "from Orrinfel Press";  // 19: "from ..."
inline constexpr std::string_view kAddressee = "Celestine R. Haskel, M.D.";  // 25
inline constexpr std::string_view kStreet = "41 Wren Lane";  // 12
inline constexpr std::string_view kTown = "Pellsburne, VT 05879";  // 20: town, state, postal code
inline constexpr std::string_view kProgrammer = "Jory Wexcomb";  // 12
inline constexpr std::string_view kProgrammerStreet = "1187 Sorrel Road";  // 16
inline constexpr std::string_view kProgrammerTown = "Tillingmarsh, OR 97481";  // 22: town, state, postal code

// Introduction: the disclaimer, first line indented by three blanks.
inline constexpr std::string_view kDisclaimer[] = {
    "   These criteria are offered only as suggestions. They arise from",  // 66
    "the authors' clinical experience with the symptoms most often met",  // 65
    "in adults with the disorder. As yet they have not been validated by",  // 67
    "field trials. They are meant to be taken as a clinical guide only",  // 65
    "and not as a substitute for a careful diagnosis.",  // 48
};

// The note, on the introduction and on every criterion screen. The first line
// begins "NOTE:", the second is indented by six blanks.
inline constexpr std::string_view kNote[] = {
    "NOTE: Count a criterion as met only if the behavior is considerably",  // 67
    "      more frequent than is usual in persons of the same mental age.",  // 68
};

// Heading of part A on the criterion screens: "A.  ..." and a four-blank indent.
inline constexpr std::string_view kPartAHeading[] = {
    "A.  A chronic disturbance in which at least twelve of the following",  // 67
    "    are present:",  // 16
};

// The twenty criteria. Each is its lines joined by '\n': a statement of one
// to three lines, the first "    1.  ..." (the number's period is the sixth
// character), an empty line, then a commentary of two to seven lines whose
// first line starts with eight blanks. No line is longer than 69.
inline constexpr std::string_view kCriteria[] = {
    "    1.  A sense of underachievement, of falling short of your goals,\n"
        "whatever you may actually have accomplished.\n"
        "\n"
        "        Many adults with the disorder have done well by any outside\n"
        "measure, yet feel they never reached what they were capable of.\n"
        "Friends may call them successful while they privately think\n"
        "\"I could have done so much more.\" The gap between hope and result\n"
        "weighs on them, and is often the first thing they mention.",
    "    2.  Difficulty getting and staying organized.\n"
        "\n"
        "        Papers pile up, bills are paid late, keys and glasses go\n"
        "missing, and appointments are forgotten or double-booked. You may\n"
        "have tried one system after another, each abandoned within weeks.\n"
        "Others may see you as careless, but the trouble is not a lack of\n"
        "caring; keeping track of many small things takes a steady attention\n"
        "that does not come easily. Many describe their home or desk as\n"
        "\"organized chaos\" that only they can find their way through.",
    "    3.  Chronic procrastination, or trouble getting started on tasks.\n"
        "\n"
        "        Tasks that seem large or dull are put off again and again,\n"
        "often until the last moment. The delay is rarely laziness; starting\n"
        "simply feels hard, and worry grows while the task waits.",
    "    4.  Many projects going at once, with trouble following through,\n"
        "so that few of them are ever finished.\n"
        "\n"
        "        A new idea is exciting and you throw yourself into it, but\n"
        "interest fades once the novelty wears off. Half-painted rooms,\n"
        "abandoned courses and unsent letters pile up, each begun in earnest.",
    "    5.  A tendency to say what comes to mind without regard for\n"
        "timing, tact or the setting you are in.\n"
        "\n"
        "        Remarks slip out before you have weighed them, in meetings,\n"
        "at dinner or with people you hardly know. You may be frank and lively\n"
        "company, yet later wish you had waited a moment before speaking.",
    "    6.  A frequent search for strong stimulation and excitement.\n"
        "\n"
        "        Ordinary days can feel flat, so you may seek out noise,\n"
        "speed, crowds, arguments or sudden changes of plan. Intense\n"
        "experience sharpens the mind for a while and quiets an inner unease.",
    "    7.  A tendency to become bored easily.\n"
        "\n"
        "        Routine work, long conversations, lectures and waiting in\n"
        "line can feel almost painful. Your attention slips away, you fidget\n"
        "or daydream, and you may reach for something new to do just to escape\n"
        "the dullness. This is not a lack of interest in life; the mind simply\n"
        "needs more to engage it than an ordinary moment offers. Boredom of\n"
        "this kind can lead to frequent changes of job or hobby.",
    "    8.  Easy distractibility and trouble keeping your attention on\n"
        "one thing, a tendency to tune out in the middle of a page or a\n"
        "conversation, and yet at times an ability to focus intensely.\n"
        "\n"
        "        Your thoughts wander off while someone is talking, and you\n"
        "realize you have read the same paragraph three times. Small sounds or\n"
        "movements pull you away from what you meant to do. Yet when something\n"
        "truly grips you, you may become so absorbed that hours vanish and you\n"
        "hardly hear your name. People often call this \"hyperfocus\"; it shows\n"
        "that the trouble lies in steering attention, not in a lack of it.",
    "    9.  A creative, intuitive bent, quick to see connections.\n"
        "\n"
        "        This is not a symptom but a trait many adults with the\n"
        "disorder share. Minds that jump from one thing to the next often see\n"
        "links others miss, and may solve a problem by a sudden leap rather\n"
        "than step by step. Some call it \"thinking sideways\".",
    "   10.  Trouble going through established channels and following the\n"
        "proper procedure.\n"
        "\n"
        "        Forms, rules, queues and chains of command may strike you as\n"
        "slow and pointless, and you may be tempted to skip steps or go\n"
        "straight to the person at the top. This is seldom defiance for its\n"
        "own sake; waiting one's turn and doing things in the set order simply\n"
        "feel intolerable. At work it can cause friction with colleagues and\n"
        "supervisors, even when your ideas are good.",
    "   11.  Impatience and a low tolerance of frustration.\n"
        "\n"
        "        Delays, slow drivers, long explanations and small setbacks\n"
        "can provoke sharp irritation. You may find yourself saying\n"
        "\"Get to the point\" or \"Just let me do it\" more often than you would\n"
        "like. Frustration flares quickly and usually passes quickly, but\n"
        "those close to you may feel its heat.",
    "   12.  Impulsiveness, in speech or in action, as in spending money\n"
        "on a whim, changing plans suddenly, starting new ventures or making\n"
        "choices without first thinking them through.\n"
        "\n"
        "        Acting on the spur of the moment can bring lively results,\n"
        "but it can also bring debts, broken commitments and regret.",
    "   13.  A tendency to worry needlessly and endlessly, to scan the\n"
        "horizon for something to fret about, while at other times paying\n"
        "little or no attention to real dangers.\n"
        "\n"
        "        You may lie awake over a small remark yet drive too fast or\n"
        "ignore a warning sign from your doctor.",
    "   14.  A sense of insecurity and impending doom, alternating with\n"
        "bouts of high risk-taking.\n"
        "\n"
        "        Quiet periods may bring a vague dread that something bad is\n"
        "about to happen; at other times you court danger almost carelessly.",
    "   15.  Mood swings and low spells, especially when you are\n"
        "disengaged from a person or a project.\n"
        "\n"
        "        Moods can shift within hours, often in response to boredom or\n"
        "disappointment. Low spells are common and real, and deserve attention\n"
        "in their own right.",
    "   16.  A sense of restlessness, physical or mental.\n"
        "\n"
        "        As an adult you may no longer run about as a child might, but\n"
        "you still tap your feet, drum your fingers, pace while on the\n"
        "telephone or find sitting through a film hard. Many describe\n"
        "\"a hum that never switches off\" inside them. Rest and quiet leisure\n"
        "can feel oddly uncomfortable.",
    "   17.  A tendency toward addictive behavior.\n"
        "\n"
        "        Alcohol, other drugs, gambling, shopping, food or even work\n"
        "can become a way of calming an unsettled mind or of finding\n"
        "stimulation. Such habits can take hold fast and be hard to break.",
    "   18.  Chronic problems with self-esteem.\n"
        "\n"
        "        Years of being told to try harder, of lost things and missed\n"
        "chances, often leave a quiet conviction that you are somehow lacking.\n"
        "Many adults with the disorder have been called lazy, careless or\n"
        "stupid, and have come to believe it. This low opinion can persist\n"
        "despite real achievements, and it colors how you meet new challenges.\n"
        "It is often the result of the disorder, not a flaw of character.",
    "   19.  Inaccurate self-observation.\n"
        "\n"
        "        You may find it hard to see how you come across or to judge\n"
        "your own strengths and weaknesses. Some underrate themselves badly;\n"
        "others are surprised by their effect on those around them.",
    "   20.  A family history of the disorder, or of manic-depressive\n"
        "illness, depression, substance abuse or other disorders of impulse\n"
        "control or mood.\n"
        "\n"
        "        The disorder tends to run in families. A parent, brother,\n"
        "sister or child with similar traits, or with problems of mood or\n"
        "impulse, makes the picture more likely.",
};

// Result screen, parts B and C: "B.  ..." / "C.  ..." and four-blank indents.
inline constexpr std::string_view kPartB[] = {
    "B.  You have a childhood history of this disorder. It may not",  // 61
    "    have been formally diagnosed, but on looking back its signs",  // 63
    "    are clear enough to spot.",  // 29
};
inline constexpr std::string_view kPartC[] = {
    "C.  Your experience is not explained by another medical or",  // 58
    "    psychiatric condition.",  // 26
};

// Result screen: where the criteria come from. Lines one and three are
// indented by four blanks, line four by twenty-three so that the address
// stands under the addressee named on line three.
inline constexpr std::string_view kSourceNote[] = {
    "    These criteria are from Dr. Hallvard Brinmoor and Dr. Celestine R.",  // 70
    "Haskel's book, The Scattered Compass (Orrinfel Press, 1993).",  // 60
    "    Correspondence to: Celestine R. Haskel, M.D.",  // 48
    "                       41 Wren Lane, Pellsburne, VT 05879",  // 57
};

}  // namespace adq::wording
