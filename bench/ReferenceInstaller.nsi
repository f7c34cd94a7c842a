; The reference installer that bench/setup-startup.sh starts beside setup.exe: the same sample
; product, its 272 files and its shortcuts, packed by NSIS 3 with zlib behind the Modern UI's
; welcome, licence, folder, component, progress and finish pages, as a mature installer of
; today would ship it. The files go where setup.exe puts them.
;   makensis -DPRODUCT=FOLDER -DPROGRAM=CWP.EXE -DOUTFILE=SETUP.EXE ReferenceInstaller.nsi
; PRODUCT is the sample product's folder, PROGRAM the stand-in word processor.

!include MUI2.nsh

Unicode true
SetCompressor zlib
RequestExecutionLevel highest
Name "Corvella Word Processor"
Caption "Corvella Word Processor - Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Corvella"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PRODUCT}/License.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\cwp.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; The shared data of every user.
!define PUBLIC "$APPDATA\Corvella\Public"

Section "Corvella Word Processor"
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=cwp.exe" "${PROGRAM}"
  File "${PRODUCT}/License.txt"
  CreateShortcut "$SMPROGRAMS\Corvella Word Processor.lnk" "$INSTDIR\cwp.exe"
  CreateShortcut "$DESKTOP\Corvella Word Processor.lnk" "$INSTDIR\cwp.exe"
SectionEnd

Section "English spellchecker"
  SetShellVarContext all
  SetOutPath "${PUBLIC}\Spellcheck"
  File "${PRODUCT}/English (American).asc"
  File "${PRODUCT}/English (British).asc"
  File "${PRODUCT}/us.zlx"
  File "${PRODUCT}/uk.zlx"
  File "${PRODUCT}/userdicen.tlx"
  File "${PRODUCT}/English (American).cache"
  File "${PRODUCT}/english.zlx"
SectionEnd

Section "Hyphenation module"
  SetOutPath "$INSTDIR"
  File "${PRODUCT}/Hyphenation.dat"
SectionEnd

Section "Document templates"
  SetShellVarContext all
  SetOutPath "${PUBLIC}"
  File /r "${PRODUCT}/Templates"
SectionEnd

Section "Clip library"
  SetShellVarContext all
  SetOutPath "${PUBLIC}"
  File /r "${PRODUCT}/Clip Library"
SectionEnd

Section "Basic sound scheme"
  SetShellVarContext all
  SetOutPath "${PUBLIC}"
  File "${PRODUCT}/Basic.asn"
SectionEnd
