# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end tests expect of the book, written down from its description rather than
read from the program: the chapter titles and the buttons painted on the table of contents."""

# Window titles, trailing spaces included, chapters 0 to 21.
CHAPTER_TITLES = [
    "المقدمة",
    "حكم التكبير ",
    "حكم المد المنفصل والمد المتصل ",
    "حكم الساكن قبل الهمز ",
    "حكم النون الساكنة والتنوين عند اللام والراءِ ",
    "حكم و يبصط وفى الخلق بصطة ",
    "حكم المصيطرون ",
    "حكم بمصيطر ",
    "حكم باب الذكرين ",
    "حكم يلهث ذلك ",
    "حكم اركب معنا ",
    "حكم يس و القران و ن و القلم ",
    "حكم لا تأمنا بيوسف ",
    "حكم عوجاً قيماً ",
    "حكم مرقدنا هذا ",
    "حكم من راق و بل ران ",
    "حكم ياء عينٍ بمريم و الشورى ",
    "حكم راء فرقٍ ",
    "حكم فما ءاتان فى الوقف ",
    "حكم ضاد ضعف وضعفا بالروم ",
    "حكم سلاسلا بالأبرار وقفا ",
    "الخاتمة",
]

EXIT_WORD = "خروج"

# The painted buttons of the table of contents in the main window's client area, at one picture
# pixel to one screen pixel: x, y, width, height for chapters 0 to 21, then the exit word.
PAINTED_BUTTONS = [
    (400, 16, 153, 33), (400, 56, 153, 33), (400, 96, 153, 33), (400, 136, 153, 41),
    (400, 184, 153, 33), (400, 224, 153, 33), (400, 272, 153, 33), (400, 312, 153, 33),
    (400, 352, 153, 33), (400, 400, 153, 33),
    (16, 16, 153, 33), (16, 56, 153, 33), (16, 96, 153, 33), (16, 136, 153, 41),
    (16, 184, 153, 33), (16, 224, 153, 41), (16, 272, 153, 33), (16, 312, 153, 33),
    (16, 352, 153, 33), (16, 400, 153, 33),
    (208, 320, 161, 41), (208, 368, 161, 33),
    (272, 408, 33, 25),
]


def painted_centre(index, scale=1.0):
    """The centre of a painted button, on a screen scaled by `scale`."""
    x, y, width, height = PAINTED_BUTTONS[index]
    return round((x + width / 2) * scale), round((y + height / 2) * scale)
