; SPDX-FileCopyrightText: 2026 Horavel maintainers
; SPDX-License-Identifier: MIT
; The sounds every Horavel installer has put under WAV\, by their SHA-256.
; An upgrade replaces a file under WAV\ only when it is one of these: any
; other file there is a sound of the user's own, and is kept.
;
; Every sound that ships is added here, and none is ever taken out: a
; windows_shipped_sounds test fails while a sound in assets/WAV is missing.

!macro HORAVEL_IF_SHIPPED_SOUND HASH LABEL
  StrCmp ${HASH} "275b773aeb0f3e33248dfc86b1149f126e4f3785ecb8c57a7d01246ab7e50b88" ${LABEL} ; Ding.wav, 2.0.0.1
  StrCmp ${HASH} "73ba7444705332f3e5cb83381fddaefe4c2e6ba952a1c857e0d1a468962122d4" ${LABEL} ; Sound.mp3, 2.0.0.1
!macroend
