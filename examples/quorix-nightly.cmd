@echo off
rem quorix-nightly.cmd: makes the BBS's User Listing and Callers Log pages
rem for a web folder, for the Task Scheduler or a BBS event.
rem
rem   quorix-nightly.cmd USER_FILE CALLERS_LOG WEB_FOLDER
rem
rem Each page is made beside the real one and moved over it only when its run
rem went well, so a visitor never sees half a page and a failed run leaves
rem yesterday's page. Silent when all went well; otherwise says what went
rem wrong and ends with errorlevel 1. ROSTRIX.exe and CALTRIX.exe are taken
rem from the folder of this file, or else from PATH.
rem
rem The programs end with -1 when a page failed, which "if errorlevel 1" does
rem not catch; "if not errorlevel 0" and "%errorlevel% neq 0" do. Their
rem refusals end with 0 and are told apart by their console text.
setlocal
if "%~3"=="" goto usage
if not "%~4"=="" goto usage
set "ROSTRIX=%~dp0ROSTRIX.exe"
if not exist "%ROSTRIX%" set "ROSTRIX=ROSTRIX.exe"
set "CALTRIX=%~dp0CALTRIX.exe"
if not exist "%CALTRIX%" set "CALTRIX=CALTRIX.exe"
set "LOG=%TEMP%\quorix-nightly-%RANDOM%.log"
set FAILED=0

rem ROSTRIX: a good run writes no message after its banner.
"%ROSTRIX%" "%~1" "%~3\user.htm.new" > "%LOG%"
set STATUS=%errorlevel%
find "Usage:" "%LOG%" > nul
if not errorlevel 1 set STATUS=refused
find "Can't" "%LOG%" > nul
if not errorlevel 1 set STATUS=refused
find "Output file" "%LOG%" > nul
if not errorlevel 1 set STATUS=refused
call :publish user.htm "%~3"

rem CALTRIX: a good run ends with Done.
"%CALTRIX%" "%~2" "%~3\callers.htm.new" > "%LOG%"
set STATUS=%errorlevel%
find "Done" "%LOG%" > nul
if errorlevel 1 set STATUS=refused
call :publish callers.htm "%~3"

del "%LOG%" > nul 2>&1
exit /b %FAILED%

:publish
rem PAGE_NAME WEB_FOLDER: moves the new page over the old one when STATUS is
rem 0. Whether the move worked is seen in the files: move does not always
rem reset the errorlevel.
if not "%STATUS%"=="0" goto not_published
move /y "%~2\%1.new" "%~2\%1" > nul 2>&1
if not exist "%~2\%1.new" exit /b 0
:not_published
echo quorix-nightly: %~2\%1 not updated (exit status %STATUS%):
type "%LOG%"
del "%~2\%1.new" > nul 2>&1
set FAILED=1
exit /b 0

:usage
echo usage: quorix-nightly.cmd USER_FILE CALLERS_LOG WEB_FOLDER
exit /b 2
