@echo off
rem runbbs.cmd: starts the BBS and starts it again after its nightly event.
rem The events file (maximus-events.txt) ends Maximus with errorlevel 20 at
rem night; this loop then publishes the web pages and restarts the BBS.
rem
rem   errorlevel 0    the sysop shut the BBS down: the loop ends.
rem   errorlevel 20   quorix-publish.exe, then the BBS again. A failed
rem                   publish is said (yesterday's pages stay) and does not
rem                   keep the BBS down.
rem   any other       said, and the loop ends with it, so a BBS that fails
rem                   at once is not restarted over and over. Give each
rem                   exit errorlevel set in MAX.CTL a line below.
rem
rem Errorlevels are compared exactly, as "if errorlevel N" means N or more.
rem Every setting can also be given in the environment.
setlocal
rem Maximus waiting for callers (-w): exit= events work only there. A batch
rem file here needs cmd /c in front, or it would not come back to this loop.
if not defined BBS_COMMAND set "BBS_COMMAND=C:\MAX\MAX.EXE -w"
if not defined BBS_USER_FILE set "BBS_USER_FILE=C:\MAX\USER.BBS"
if not defined BBS_CALLERS_LOG set "BBS_CALLERS_LOG=C:\MAX\CALLERS.BBS"
if not defined BBS_WEB_FOLDER set "BBS_WEB_FOLDER=C:\inetpub\wwwroot\bbs"
rem quorix-publish.exe is found beside this file, in the unpacked zip.
if not defined QUORIX_PUBLISH set "QUORIX_PUBLISH=%~dp0quorix-publish.exe"

:start
%BBS_COMMAND%
set BBS_ERRORLEVEL=%errorlevel%
if "%BBS_ERRORLEVEL%"=="0" exit /b 0
if "%BBS_ERRORLEVEL%"=="20" goto nightly
>&2 echo runbbs: the BBS ended with errorlevel %BBS_ERRORLEVEL%; not starting it again
exit /b %BBS_ERRORLEVEL%

:nightly
"%QUORIX_PUBLISH%" --utf8 --calls 1000 "%BBS_USER_FILE%" "%BBS_CALLERS_LOG%" "%BBS_WEB_FOLDER%"
set PUBLISH_ERRORLEVEL=%errorlevel%
if not "%PUBLISH_ERRORLEVEL%"=="0" >&2 echo runbbs: quorix-publish ended with errorlevel %PUBLISH_ERRORLEVEL%; starting the BBS again
goto start
